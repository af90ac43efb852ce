#include "db/UpgradeSchema.h"

#include "db/GoodsBulkWrite.h"
#include "db/NameSearchStore.h"
#include "db/SchemaExtras.h"
#include "db/SchemaProbe.h"
#include "db/StatementAccess.h"
#include "db/UpgradeStatements.h"
#include "db/uDataModule.h"

#include <span>

namespace orkal::db {

using platform::DbError;
namespace up = upgrade;

namespace {

// Retaining keeps the main transaction context; Hard ends it (commit or rollback).
enum class Ending { Retaining, Hard };

class Upgrader;

// Steps after this one are the program's own additions; the report's flag keeps telling whether
// this step failed.
constexpr int kLastTableStep = 41;

struct Step {
    int number;
    Ending ending;
    // Probes and, when needed, runs the step's statements; returns whether anything ran.
    bool (*run)(Upgrader&);
};

class Upgrader {
public:
    Upgrader(ConnectionSet& main, const UpgradeOptions& options)
        : m_set(main), m_query(StatementAccess::Query(main)), m_options(options), m_probe(m_query) {}

    SchemaProbe& Probe() { return m_probe; }
    const UpgradeOptions& Options() const { return m_options; }

    void Exec(const char* sql) {
        m_query.Close();
        m_query.SetSql(QString::fromUtf8(sql));
        m_query.Execute();
    }
    void Commit(Ending e) {
        e == Ending::Retaining ? m_set.database.CommitRetaining() : m_set.database.Commit();
    }
    void Rollback(Ending e) noexcept {
        m_query.Close();
        try {
            e == Ending::Retaining ? m_set.database.RollbackRetaining() : m_set.database.Rollback();
        } catch (const DbError&) {
            m_set.database.RollbackQuietly();
        }
    }

    // Adds a column when it is missing.
    bool AddColumn(const char* table, const char* column, const char* sql) {
        if (m_probe.ColumnExists(table, column))
            return false;
        Exec(sql);
        return true;
    }
    int CountColumns(const char* table) {
        m_query.Close();
        m_query.SetSql(
            "SELECT COUNT(RDB$FIELD_NAME) CF FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ?");
        m_query.Open({QString::fromUtf8(table)});
        const int count = m_query.Field("CF").AsInt();
        m_query.Close();
        return count;
    }
    bool CreateTable(const char* table, const char* sql) {
        if (m_probe.TableExists(table))
            return false;
        Exec(sql);
        return true;
    }
    bool CreateProcedure(const char* name, const char* sql) {
        if (m_probe.ProcedureExists(name))
            return false;
        Exec(sql);
        return true;
    }
    bool CreateTrigger(const char* name, const char* sql) {
        if (m_probe.TriggerExists(name))
            return false;
        Exec(sql);
        return true;
    }

    UpgradeReport Run(std::span<const Step> steps) {
        UpgradeReport report;
        for (const Step& step : steps) {
            try {
                const bool changed = step.run(*this);
                m_query.Close();
                Commit(step.ending);
                if (changed)
                    report.changed.push_back(step.number);
                if (step.number <= kLastTableStep)
                    report.result = true;
            } catch (const DbError& e) {
                Rollback(step.ending);
                report.failed.push_back(step.number);
                report.errors << QString("step %1: %2").arg(step.number).arg(e.Message());
                if (step.number <= kLastTableStep)
                    report.result = false;
            }
        }
        return report;
    }

private:
    ConnectionSet& m_set;
    platform::FbQuery& m_query;
    const UpgradeOptions& m_options;
    SchemaProbe m_probe;
};

// Step 20: the older seven-column counterparties become suppliers, and SU_WORK changes meaning
// from "archived" to "in use". Each statement is committed; a failure skips the rest.
bool ConvertSuppliers(Upgrader& u) {
    // Seven columns is the older layout; afterwards there are eleven, so this runs once.
    if (u.CountColumns("SUPPLIERS") != 7)
        return false;
    u.Exec(
        "ALTER TABLE SUPPLIERS ADD SU_MOBILTEL VARCHAR(10), ADD SU_SUPPLIER SMALLINT, ADD SU_BUYER SMALLINT, "
        "ADD SU_LOYALTYPROG SMALLINT;");
    u.Commit(Ending::Retaining);
    u.Exec("UPDATE SUPPLIERS SET SU_SUPPLIER=1;");
    u.Commit(Ending::Retaining);
    for (const char* sql : {"UPDATE SUPPLIERS SET SU_WORK=2  WHERE COALESCE(SU_WORK,0)=0; ",
                            "UPDATE SUPPLIERS SET SU_WORK=0  WHERE SU_WORK=1; ",
                            "UPDATE SUPPLIERS SET SU_WORK=1  WHERE SU_WORK=2; "}) {
        u.Exec(sql);
        u.Commit(Ending::Hard);
    }
    return true;
}

const Step kSteps[] = {
    {1, Ending::Retaining,
     [](Upgrader& u) {
         return u.AddColumn("DOCUMENTS", "DOC_GC_NUMBER",
                            "ALTER TABLE DOCUMENTS  ADD DOC_GC_NUMBER INTEGER;");
     }},
    {2, Ending::Retaining,
     [](Upgrader& u) {
         return u.AddColumn("DOCUMENTS", "DOC_GC_PREFNUMBER",
                            "ALTER TABLE DOCUMENTS  ADD DOC_GC_PREFNUMBER VARCHAR(10);");
     }},
    {3, Ending::Retaining,
     [](Upgrader& u) {
         return u.AddColumn("DOCUMENTS", "DOC_SNO", "ALTER TABLE DOCUMENTS  ADD DOC_SNO SMALLINT;");
     }},
    {4, Ending::Retaining,
     [](Upgrader& u) {
         return u.AddColumn("DOCUMENTS_DETAIL", "DD_GTIN",
                            "ALTER TABLE DOCUMENTS_DETAIL  ADD DD_GTIN VARCHAR(14);");
     }},
    {5, Ending::Retaining,
     [](Upgrader& u) {
         return u.AddColumn("DOCUMENTS_DETAIL", "DD_SERIAL_GTIN",
                            "ALTER TABLE DOCUMENTS_DETAIL  ADD DD_SERIAL_GTIN VARCHAR(14);");
     }},
    {6, Ending::Retaining,
     [](Upgrader& u) {
         return u.AddColumn("DOCUMENTS_DETAIL", "DD_DM_FULL",
                            "ALTER TABLE DOCUMENTS_DETAIL  ADD DD_DM_FULL VARCHAR(150);");
     }},
    {7, Ending::Retaining,
     [](Upgrader& u) {
         return u.AddColumn("DOCUMENTS_DETAIL", "DD_MARKTYPE",
                            "ALTER TABLE DOCUMENTS_DETAIL  ADD DD_MARKTYPE SMALLINT;");
     }},
    {8, Ending::Retaining,
     [](Upgrader& u) {
         return u.AddColumn("DOCUMENTS_DETAIL", "DD_GOOD_EDIZM",
                            "ALTER TABLE DOCUMENTS_DETAIL ADD DD_GOOD_EDIZM SMALLINT;");
     }},
    {9, Ending::Retaining,
     [](Upgrader& u) {
         return u.AddColumn("DOCUMENTS_DETAIL", "DD_TAXRATE",
                            "ALTER TABLE DOCUMENTS_DETAIL ADD DD_TAXRATE SMALLINT;");
     }},
    {10, Ending::Retaining,
     [](Upgrader& u) {
         return u.AddColumn("DOCUMENTS_DETAIL", "DD_COUNTRY_CODE",
                            "ALTER TABLE DOCUMENTS_DETAIL ADD DD_COUNTRY_CODE SMALLINT;");
     }},
    {11, Ending::Retaining,
     [](Upgrader& u) {
         return u.AddColumn("DOCUMENTS_DETAIL", "DD_FRACTIONAL_COUNT",
                            "ALTER TABLE DOCUMENTS_DETAIL  ADD DD_FRACTIONAL_COUNT VARCHAR(15);");
     }},
    // Any other number of inputs is an older shape of the sale-line writer.
    {12, Ending::Retaining,
     [](Upgrader& u) {
         if (u.Probe().ProcedureInputs("DOC_DETAIL_WRITE_PROC") == 15)
             return false;
         u.Exec(up::kDocDetailWriteProc);
         return true;
     }},
    {13, Ending::Retaining,
     [](Upgrader& u) {
         if (u.Probe().ProcedureOutputs("GOOD_DATA") >= 8)
             return false;
         u.Exec(up::kGoodData);
         return true;
     }},
    {14, Ending::Retaining,
     [](Upgrader& u) { return u.CreateTable("GOODSCHECK_SETTINGS", up::kGoodsCheckSettingsTable); }},
    {15, Ending::Hard, [](Upgrader& u) { return u.CreateTable("MARKCODESOLD", up::kMarkCodeSoldTable); }},
    {16, Ending::Retaining,
     [](Upgrader& u) { return u.CreateProcedure("GOODSCHECKSETTINGS_WRITE", up::kGoodsCheckSettingsWrite); }},
    {17, Ending::Retaining,
     [](Upgrader& u) { return u.CreateProcedure("DOCUMENTS_ADD_RECORD", up::kDocumentsAddRecord); }},
    {18, Ending::Retaining, [](Upgrader& u) { return u.CreateTable("GOODSCHECK", up::kGoodsCheckTable); }},
    {19, Ending::Retaining,
     [](Upgrader& u) { return u.CreateProcedure("GOODSCHECK_EDIT", up::kGoodsCheckEdit); }},
    {20, Ending::Retaining, ConvertSuppliers},
    {21, Ending::Hard,
     [](Upgrader& u) {
         u.Exec("DELETE FROM GOODS_TEMP;");
         return true;
     }},
    {22, Ending::Hard,
     [](Upgrader& u) {
         return u.AddColumn("GOODS_TEMP", "G_BARCODE", "ALTER TABLE GOODS_TEMP ADD G_BARCODE VARCHAR(32);");
     }},
    {23, Ending::Hard,
     [](Upgrader& u) {
         return u.AddColumn("GOODS_TEMP", "G_RECORD_ID", "ALTER TABLE GOODS_TEMP ADD G_RECORD_ID INTEGER;");
     }},
    // Restarting here, with the list emptied in step 21, numbers the scratch rows from 1 again.
    {24, Ending::Hard,
     [](Upgrader& u) {
         u.Exec(u.Probe().SequenceExists("GEN_RECORD_ID") ? "ALTER SEQUENCE GEN_RECORD_ID RESTART WITH 0;"
                                                          : "CREATE SEQUENCE GEN_RECORD_ID;");
         return true;
     }},
    {25, Ending::Hard, [](Upgrader& u) { return u.CreateTrigger("GOODS_TEMP_BI", up::kGoodsTempTrigger); }},
    {26, Ending::Hard,
     [](Upgrader& u) { return u.CreateProcedure("GOODS_TEMP_ADDRECORD", up::kGoodsTempAddRecord); }},
    // Only a VARCHAR shorter than 50 is widened; CHAR and wider columns are left as they are.
    {27, Ending::Hard,
     [](Upgrader& u) {
         if (!u.Probe().TableExists("OPTIONS")) {
             u.Exec(up::kOptionsTable);
             return true;
         }
         const auto type = u.Probe().TypeOf("OPTIONS", "OPTION_VALUE");
         if (type.fieldType != 37 || type.length >= 50)
             return false;
         u.Exec(" ALTER TABLE OPTIONS ALTER OPTION_VALUE TYPE VARCHAR(50);");
         return true;
     }},
    {28, Ending::Retaining,
     [](Upgrader& u) { return u.CreateTable("QUANTITYMEASURESUSED", up::kQuantityMeasuresUsedTable); }},
    {29, Ending::Retaining,
     [](Upgrader& u) {
         return u.AddColumn("GOODS", "GOOD_EDIZM_FFD", "ALTER TABLE GOODS ADD GOOD_EDIZM_FFD SMALLINT;");
     }},
    {30, Ending::Retaining,
     [](Upgrader& u) {
         return u.AddColumn("GOODS", "GOOD_PACKCOUNT", "ALTER TABLE GOODS ADD GOOD_PACKCOUNT INTEGER;");
     }},
    {31, Ending::Retaining, [](Upgrader& u) { return u.CreateProcedure("DOC_WRITE", up::kDocWrite); }},
    {32, Ending::Retaining,
     [](Upgrader& u) {
         u.Exec(up::kDocDetailWrite);
         return true;
     }},
    {33, Ending::Retaining,
     [](Upgrader& u) { return u.CreateProcedure("GOOD_IS_WEIGHT_12", up::kGoodIsWeight12); }},
    {34, Ending::Hard,
     [](Upgrader& u) { return u.CreateProcedure("DOC_GOODMOVE_SAVE_12", up::kDocGoodMoveSave12); }},
    {35, Ending::Hard,
     [](Upgrader& u) { return u.CreateProcedure("DOC_GOODMOVE_BACK_12", up::kDocGoodMoveBack12); }},
    {36, Ending::Hard, [](Upgrader& u) { return u.CreateTable("CDN_UPDATE", up::kCdnUpdateTable); }},
    {37, Ending::Hard, [](Upgrader& u) { return u.CreateTable("CDN_AREAS", up::kCdnAreasTable); }},
    {38, Ending::Hard,
     [](Upgrader& u) {
         if (u.Probe().SequenceExists("GEN_CDNQUERY_ID"))
             return false;
         u.Exec("CREATE SEQUENCE GEN_CDNQUERY_ID;");
         return true;
     }},
    {39, Ending::Hard, [](Upgrader& u) { return u.CreateTrigger("CDN_UPDATE_BI", up::kCdnUpdateTrigger); }},
    {40, Ending::Hard,
     [](Upgrader& u) {
         if (u.Probe().ProcedureExists("CDNAREAS_UPDATE"))
             return false;
         try {
             u.Exec(up::kCdnAreasUpdate);
         } catch (const DbError&) {
             if (u.Options().showError)
                 u.Options().showError("Error");
             throw;
         }
         return true;
     }},
    {41, Ending::Hard, [](Upgrader& u) { return u.CreateTable("MARKTYPEUSED", up::kMarkTypeUsedTable); }},
    // The change log the name index follows. Each object is probed and committed on its own, so
    // an interrupted step carries on where it stopped.
    {42, Ending::Hard,
     [](Upgrader& u) {
         if (!u.Probe().TableExists("GOODS"))
             return false;
         bool changed = false;
         for (const ChangeLogObject& o : ChangeLogObjects()) {
             const bool exists = o.kind == ChangeLogObject::Sequence ? u.Probe().SequenceExists(o.name)
                                 : o.kind == ChangeLogObject::Table  ? u.Probe().TableExists(o.name)
                                 : o.kind == ChangeLogObject::Index  ? u.Probe().IndexExists(o.name)
                                                                     : u.Probe().TriggerExists(o.name);
             if (exists)
                 continue;
             u.Exec(o.sql);
             u.Commit(Ending::Hard);
             changed = true;
         }
         return changed;
     }},
    // A buyer's name may fill its column's 150 characters; the procedure took only 50 of them
    // and refused a longer name, leaving a printed receipt unrecorded.
    {43, Ending::Hard,
     [](Upgrader& u) {
         const SchemaProbe::ColumnType name = u.Probe().ParameterTypeOf("DOC_WRITE", "I_DOC_BUYER_NAME");
         if (name.fieldType == 0 || name.length >= 150)
             return false;
         u.Exec(up::kDocWrite);
         return true;
     }},
    // The company's registration number and the phone the goods cheque prints in its header: the
    // company window shows both fields, and a field that forgets what was typed into it is a fault.
    {44, Ending::Hard,
     [](Upgrader& u) {
         if (!u.Probe().TableExists("COMPANY_INFO"))
             return false;
         bool changed = u.AddColumn("COMPANY_INFO", "COMPANY_OGRN",
                                    "ALTER TABLE COMPANY_INFO ADD COMPANY_OGRN VARCHAR(15);");
         if (changed)
             u.Commit(Ending::Hard);
         changed |= u.AddColumn("COMPANY_INFO", "COMPANY_TEL",
                                "ALTER TABLE COMPANY_INFO ADD COMPANY_TEL VARCHAR(100);");
         return changed;
     }},
    // The change-log trigger steps aside for bulk loads, which log their goods once at their end.
    {45, Ending::Hard,
     [](Upgrader& u) {
         if (!u.Probe().TriggerExists(kChangeLogTrigger) ||
             u.Probe().TriggerMentions(kChangeLogTrigger, kGoodsBulkWriteVariable))
             return false;
         u.Exec(ChangeLogTriggerSql());
         return true;
     }},
    // The mark types of the permissive mode: a new shop can switch the mode on without the settings
    // dialog having to create its table first.
    {46, Ending::Hard, [](Upgrader& u) { return u.CreateTable("MARKTYPERRUSED", up::kMarkTypeRrUsedTable); }},
    // Receipts move stock in the database with the row locked, so two tills never lose a sale.
    {47, Ending::Hard,
     [](Upgrader& u) {
         if (!u.Probe().TableExists("GOODS") || u.Probe().ProcedureExists("GOOD_STOCK_MOVE"))
             return false;
         u.Exec(up::kGoodStockMove);
         return true;
     }},
};

} // namespace

UpgradeReport RunUpgrade(ConnectionSet& main, const UpgradeOptions& options) {
    Upgrader upgrader(main, options);
    UpgradeReport report = upgrader.Run(kSteps);
    report.extras = EnsureSchemaExtras(main);
    return report;
}

bool UpgradeSchema(TDataModule1& module, const UpgradeOptions& options) {
    return RunUpgrade(module.Main(), options).result;
}

} // namespace orkal::db
