/*
 * Reads and saves the till's setting lists: the two mark-type lists and the units of measure.
 * SaveSettings runs each part through Step, which turns a DbError into a StepFailed naming that
 * step. The first failure closes the query, rolls back and is returned rather than thrown. On
 * success the options and lists are committed together at the end.
 */
#include "db/SettingsStore.h"

#include "db/Options.h"
#include "db/SchemaProbe.h"
#include "db/StatementAccess.h"
#include "db/UpgradeStatements.h"

namespace orkal::db {

using platform::DbError;

namespace {

std::vector<NamedCode> ReadList(ConnectionSet& set, const char* sql) {
    std::vector<NamedCode> list;
    // Any DbError leaves the list empty, even one raised after some rows were read, so a partial
    // list is never returned.
    try {
        Guarded(set, [&](platform::FbQuery& q) {
            q.SetSql(sql);
            for (q.Open(); !q.Eof(); q.Next())
                list.push_back({q.Field(0).AsString().trimmed(), q.Field(1).AsInt()});
            return 0;
        });
    } catch (const DbError&) {
        list.clear(); // a database without the table offers an empty list
    }
    return list;
}

// A failure of one step: which one, and the engine's words.
struct StepFailed {
    SettingsSaveStep step;
    QString error;
};

// Only DbError is converted; the step tells the caller which part of the save failed.
template <class Work> void Step(SettingsSaveStep step, Work&& work) {
    try {
        work();
    } catch (const DbError& e) {
        throw StepFailed{step, e.Message()};
    }
}

// Deletes every row and writes the items anew, so an empty vector leaves the table empty. With
// numbered, the item's index goes first as the order number, which ReadSettingsLists sorts the
// units by, so their saved order is kept.
void Replace(platform::FbQuery& q, SettingsSaveStep clearStep, SettingsSaveStep writeStep,
             const char* clearSql, const char* insertSql, const std::vector<NamedCode>& items,
             bool numbered) {
    Step(clearStep, [&] {
        q.Close();
        q.SetSql(clearSql);
        q.Execute();
    });
    Step(writeStep, [&] {
        q.Close();
        q.SetSql(insertSql);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (numbered)
                q.Execute({int(i), items[i].name, items[i].code});
            else
                q.Execute({items[i].name, items[i].code});
        }
        q.Close();
    });
}

} // namespace

SettingsLists ReadSettingsLists(ConnectionSet& set) {
    SettingsLists lists;
    lists.permissiveTypes = ReadList(
        set, "SELECT MARKTYPENAME, MARKTYPECODE FROM MARKTYPERRUSED ORDER BY MARKTYPENAME COLLATE PXW_CYRL");
    lists.cardTypes = ReadList(
        set, "SELECT MARKTYPENAME, MARKTYPECODE FROM MARKTYPEUSED ORDER BY MARKTYPENAME COLLATE PXW_CYRL");
    lists.units = ReadList(
        set, "SELECT QMU_PRINTVALUE, QMU_FFDVALUE FROM QUANTITYMEASURESUSED ORDER BY QMU_ORDERNUMBER");
    return lists;
}

SettingsSaveResult SaveSettings(ConnectionSet& set, const SettingsSave& save) {
    platform::FbQuery& q = StatementAccess::Query(set);
    try {
        if (save.permissiveTypes) {
            // The table is created when missing and committed at once, before any other write, so
            // it stays even if a later step fails.
            Step(SettingsSaveStep::CreatePermissiveTable, [&] {
                q.Close();
                if (SchemaProbe(q).TableExists("MARKTYPERRUSED"))
                    return;
                q.Close();
                q.SetSql(upgrade::kMarkTypeRrUsedTable);
                q.Execute();
                q.Close();
                set.database.Commit();
            });
        }
        OptionsStore options(set);
        Step(SettingsSaveStep::Options, [&] {
            for (const OptionWrite& o : save.options)
                options.WriteOption(o.name, o.value);
        });
        if (save.permissiveTypes)
            Replace(q, SettingsSaveStep::ClearPermissiveTypes, SettingsSaveStep::WritePermissiveTypes,
                    "DELETE FROM MARKTYPERRUSED",
                    "INSERT INTO MARKTYPERRUSED (MARKTYPENAME, MARKTYPECODE) VALUES (?, ?)",
                    *save.permissiveTypes, false);
        if (save.cardTypes)
            Replace(q, SettingsSaveStep::ClearCardTypes, SettingsSaveStep::WriteCardTypes,
                    "DELETE FROM MARKTYPEUSED",
                    "INSERT INTO MARKTYPEUSED (MARKTYPENAME, MARKTYPECODE) VALUES (?, ?)", *save.cardTypes,
                    false);
        // Units are always replaced, while the mark-type lists are touched only when given.
        Replace(q, SettingsSaveStep::ClearUnits, SettingsSaveStep::WriteUnits,
                "DELETE FROM QUANTITYMEASURESUSED",
                "INSERT INTO QUANTITYMEASURESUSED (QMU_ORDERNUMBER, QMU_PRINTVALUE, QMU_FFDVALUE) VALUES (?, "
                "?, ?)",
                save.units, true);
        Step(SettingsSaveStep::Commit, [&] { set.database.Commit(); });
        return {};
    } catch (const StepFailed& failed) {
        q.Close();
        set.database.RollbackQuietly();
        // The failed step and the engine's message go back to the caller after everything
        // uncommitted is rolled back.
        return {failed.step, failed.error};
    }
}

} // namespace orkal::db
