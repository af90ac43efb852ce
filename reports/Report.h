#pragma once

// A report: one layout of the project file, changed by the program (texts, fonts, tops, hidden
// items, the data set) and then rendered page by page. The layout file format is described in
// reports/ReportProject.h.

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPaintDevice;

namespace orkal::reports {

// The rows a data band repeats over: column names and texts. Names are matched without regard to
// case; a row shorter than the columns reads empty texts for the rest.
struct ReportData {
    QStringList columns;
    QList<QStringList> rows;
};

enum class Align { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// A font as a layout gives it; an empty family or a size of 0 takes the report's default.
struct FontStyle {
    QString family;
    qreal pointSize = 0;
    bool bold = false;
    bool italic = false;
};

struct TextItem {
    QString text;
    FontStyle font;
    Align align = Align::Left;
    VAlign valign = VAlign::Top;
    bool wrap = false;   // breaks at word ends within the width; "\n" breaks in any case
    bool border = false; // a frame around the item
};

struct LineItem {
    qreal penPoints = 0.5;
};

struct ItemNode;

// A data band's column: the data column it shows, its title in the header row and its width.
struct BandColumn {
    QString field;
    QString title;
    qreal width = 1;
    Align align = Align::Left;
    bool wrap = false;
};

// Bands of a region: a data band repeats per row (with its header row on every page); a footer
// band follows the last row and holds items placed relative to its top-left corner.
struct Band {
    enum class Kind { Data, Footer };
    Kind kind = Kind::Data;
    QString name;
    bool visible = true;
    // Data band
    std::vector<BandColumn> columns;
    qreal rowHeight = 0.22;
    qreal headerHeight = 0.3;
    FontStyle font;
    FontStyle headerFont;
    // Footer band
    qreal height = 0.5;
    std::vector<ItemNode> items;
};

// A named piece of the page. Sections group items placed relative to the section's corner;
// a region hosts the bands and continues on new pages from the top margin.
struct ItemNode {
    enum class Kind { Text, Line, Section, Region };
    Kind kind = Kind::Text;
    QString name;
    QRectF box; // inches; from the paper's corner for top-level items, else from the container's
    bool visible = true;
    bool everyPage = false; // repeated on every page (a page number); else on the first only
    TextItem text;
    LineItem line;
    std::vector<ItemNode> items; // a section's
    std::vector<Band> bands;     // a region's
};

struct ReportLayout {
    QString name;
    QPageLayout page;
    FontStyle font{QStringLiteral("Times New Roman"), 10};
    std::vector<ItemNode> items;
};

// One piece of a laid-out page, in inches from the paper's corner.
struct PageOp {
    enum class Kind { Text, Line, Frame };
    Kind kind = Kind::Text;
    QRectF rect; // a line runs from its top-left to its bottom-right corner
    QString text;
    QFont font;
    int flags = 0; // Qt alignment and word-wrap flags of a text
    qreal penPoints = 0.5;
};

struct LaidOutPage {
    std::vector<PageOp> ops;
};

class Report {
public:
    explicit Report(ReportLayout layout);

    const QString& Name() const { return m_layout.name; }
    const ReportLayout& Layout() const { return m_layout; }

    // Any named item: text, line, section, region, band, or an item inside a section or footer band.
    bool HasItem(const QString& name) const;
    // False when there is no text item of that name.
    bool SetText(const QString& item, const QString& text);
    QString Text(const QString& item) const;
    // Every text of the report, data band cells and headers included, in this family.
    void SetFont(const QString& family);
    // One text item's size in points; false when there is no text item of that name.
    bool SetFontSize(const QString& item, qreal pointSize);
    // The item's new top in inches, in the same frame its layout gives (the paper for a top-level
    // item). False when there is no such item.
    bool MoveTop(const QString& item, qreal top);
    // Takes the item off the page: nothing of it is printed. False when there is no such item.
    bool Hide(const QString& item);
    bool IsVisible(const QString& item) const;

    void SetData(ReportData data);
    const ReportData& Data() const { return m_data; }

    // The pages as they would be printed on a device of this resolution (fonts measure on it).
    std::vector<LaidOutPage> LayOut(const QPaintDevice& metrics) const;
    int PageCount() const;

    // Sets the device's page to the report's and draws every page. False when painting could not
    // start (an unwritable file).
    bool Render(QPagedPaintDevice& device) const;
    // Writes the pages to a PDF file; false with the reason in *error when it cannot.
    bool ExportPdf(const QString& path, QString* error = nullptr) const;

private:
    ItemNode* Find(const QString& name);
    const ItemNode* Find(const QString& name) const;
    Band* FindBand(const QString& name);

    ReportLayout m_layout;
    ReportData m_data;
};

} // namespace orkal::reports
