/*
 * Gives other files access to the SQL texts held in db/UpgradeStatements.cpp, one per table,
 * trigger or procedure.
 */
#pragma once

namespace orkal::db::upgrade {

// Texts the upgrade creates objects with. Procedures use CREATE OR ALTER, so running one again
// replaces the body in place.
extern const char* const kDocDetailWriteProc;
extern const char* const kGoodData;
// Table and trigger texts use plain CREATE, so running one where the object already exists makes
// the engine reject it.
extern const char* const kGoodsCheckSettingsTable;
extern const char* const kMarkCodeSoldTable;
extern const char* const kGoodsCheckSettingsWrite;
extern const char* const kDocumentsAddRecord;
extern const char* const kGoodsCheckTable;
extern const char* const kGoodsCheckEdit;
extern const char* const kGoodsTempTrigger;
extern const char* const kGoodsTempAddRecord;
extern const char* const kOptionsTable;
extern const char* const kQuantityMeasuresUsedTable;
extern const char* const kDocWrite;
extern const char* const kDocDetailWrite;
extern const char* const kGoodIsWeight12;
extern const char* const kDocGoodMoveSave12;
extern const char* const kDocGoodMoveBack12;
extern const char* const kCdnUpdateTable;
extern const char* const kCdnAreasTable;
extern const char* const kCdnUpdateTrigger;
extern const char* const kCdnAreasUpdate;
extern const char* const kMarkTypeUsedTable;
extern const char* const kMarkTypeRrUsedTable;
extern const char* const kGoodStockMove;

} // namespace orkal::db::upgrade
