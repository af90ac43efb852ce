#pragma once

#include "admin/OptionsRules.h"
#include "db/ConnectionSet.h"
#include "net/HttpClient.h"
#include "permissive/SettingsCheck.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace orkal::scales {
class ScaleLinkState;
}

namespace orkal::admin {

// What the settings dialog works with.
struct OptionsContext {
    db::ConnectionSet* settings = nullptr;   // the settings store and the three lists
    scales::ScaleLinkState* scale = nullptr; // the program's scale link; none: no scale check
    QStringList serialPorts;                 // the system's serial ports for both port lists
    net::TlsTrust trust;                     // for the check of the marking API
    // After a save: the running sales screen takes the saved settings.
    std::function<void()> applySaved = [] {};
};

// "Настройки": the named settings, the mark types of the permissive mode and of the goods card, the
// units of measure in use, and the checks of the marking API, the local module and the scale.
class TfmOptions : public QDialog {
    Q_OBJECT
public:
    TfmOptions(OptionsContext context, QWidget* parent = nullptr);

    // Opens the dialog modally; a store that cannot be read is reported instead.
    static void Show(OptionsContext context, QWidget* parent = nullptr);

    // False when the stored settings could not be read.
    bool Loaded() const { return m_loaded; }
    // The controls as typed now.
    OptionsForm Form() const;
    // "ОК" without closing: true when everything was stored.
    bool Save();

    QTabWidget* PageControl1 = nullptr;
    // "  Общие  "
    QComboBox* cmbTaxSystem = nullptr;
    QCheckBox* chUSNWithNDS = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* cmbPayTypeDefault = nullptr;
    QLineEdit* meMaxDisc = nullptr;
    QLineEdit* edEmail = nullptr;
    QComboBox* cmbTimeZone = nullptr;
    // " РР: настройки "
    QCheckBox* chAPICheck = nullptr;
    QGroupBox* gbOnline = nullptr;
    QLineEdit* edTokenAPI = nullptr;
    QToolButton* btnShowToken = nullptr;
    QLineEdit* edHost = nullptr;
    QLineEdit* edURLAPI = nullptr;
    QLineEdit* edTimeout = nullptr;
    QPushButton* btnCheckAPI = nullptr;
    QCheckBox* chBlockSaleByLimitTime = nullptr;
    QGroupBox* gbOffline = nullptr;
    QLineEdit* edLMHost = nullptr;
    QLineEdit* edLMLogin = nullptr;
    QLineEdit* edLMPassword = nullptr;
    QToolButton* btnShowLMPassword = nullptr;
    QPushButton* btnCheckLM = nullptr;
    // "РР: группы МТ", "Ед. измер.", "Типы маркировки": source list, chosen list, add, remove
    struct ListPair {
        QListWidget* source = nullptr;
        QListWidget* chosen = nullptr;
        QPushButton* add = nullptr;
        QPushButton* remove = nullptr;
    };
    ListPair permissiveTypes, units, cardTypes;
    // "Оборудование"
    QComboBox* ComboBox3 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    QCheckBox* chWriteLog = nullptr;
    QComboBox* cmbScaleProtocol = nullptr;
    QComboBox* cmbScalePort = nullptr;
    QComboBox* cmbScaleBaudRate = nullptr;
    QSpinBox* edScaleTimeout = nullptr;
    QPushButton* btnScaleCheck = nullptr;
    QLabel* lblScaleResult = nullptr;

    QPushButton* btnOK = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnClose = nullptr;

private:
    QWidget* BuildCommonPage();
    QWidget* BuildPermissivePage();
    QWidget* BuildListPage(ListPair& pair, const char* prefix, const QString& sourceCaption,
                           const QString& chosenCaption);
    QWidget* BuildEquipmentPage();
    void Fill(const OptionsForm& form);
    void ConnectListPair(ListPair& pair, std::vector<db::NamedCode> source,
                         std::vector<db::NamedCode>& chosen);
    void ShowChosen(const ListPair& pair, const std::vector<db::NamedCode>& chosen, int selected);
    void ApplyPermissiveControls(bool blockChecked);
    void GoTo(const char* control);
    void CheckApi();
    void CheckLocalModule();
    // Runs a connection check beside the event loop and shows its report.
    void ShowReport(const std::function<permissive::SettingsCheckReport()>& check);
    void CheckScale();

    OptionsContext m_context;
    bool m_loaded = true;
    // The chosen lists as the dialog holds them; the right-hand list boxes show them.
    std::vector<db::NamedCode> m_permissiveTypes, m_units, m_cardTypes;
};

} // namespace orkal::admin
