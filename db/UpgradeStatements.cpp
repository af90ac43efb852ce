/*
 * Holds the SQL texts the schema upgrade runs: tables, triggers and procedures for sales
 * documents, receipt printouts, scratch goods lists, warehouse documents and CDN refresh
 * bookkeeping. The warehouse procedures are built from the string macros below, pasted in by
 * literal concatenation, so each fragment must stay valid SQL wherever it lands.
 * DOC_GOODMOVE_SAVE_12 saves or posts a warehouse document from the rows of GOODS_TEMP.
 * DOC_GOODMOVE_BACK_12 undoes a posted one by walking GOODS_TEMP again rather than the document's
 * lines, so GOODS_TEMP must hold that document's lines when it runs. Undo rebuilds an inventory
 * good from its previous posted inventory plus the movements since then, moves other goods back by
 * their amount, unconfirms a receipt's batches and returns the document to draft.
 */
#include "db/UpgradeStatements.h"

// Stock rules shared by the warehouse procedures below:
// - piece or weighed: an unmarked good is weighed unless GOOD_W reads "нет"; a marked good is
//   weighed when its unit is not pieces (0). Piece stock is kept as a whole number, weighed
//   stock with three decimals.
// - movements since a date: full-settlement sale lines lower the stock (operations 1, 4) or raise
//   it (2, 3); posted receipts and surpluses raise it, posted write-offs lower it.
#define ORKAL_QTY(col) "CAST(NULLIF(TRIM(" col "), '') AS DECIMAL(15,3))"

// Sets V_WEIGHT to 1 for weighed and 0 for piece goods; the enclosing procedure must declare V_MT,
// V_ED, V_WF, V_WEIGHT and V_GID. The variables are reset first because SELECT ... INTO leaves
// them unchanged when no GOODS row matches, which would carry the previous loop row's values over;
// a missing good therefore counts as unmarked and weighed. Example: GOOD_MARKTYPE 3 with
// GOOD_EDIZM_FFD 0 gives IIF(3 = 0, ..., IIF(0 <> 0, 1, 0)) = 0, a piece good. A NULL GOOD_W fails
// the comparison and counts as weighed.
#define ORKAL_WEIGHT_RULE                                                                                     \
    "      V_MT = 0; V_ED = 0; V_WF = 1;\n"                                                                   \
    "      SELECT COALESCE(GOOD_MARKTYPE, 0), COALESCE(GOOD_EDIZM_FFD, 0), IIF(UPPER(GOOD_W) = 'НЕТ', 0, " \
    "1)\n"                                                                                                    \
    "      FROM GOODS WHERE GOOD_ID = :V_GID INTO :V_MT, :V_ED, :V_WF;\n"                                     \
    "      V_WEIGHT = IIF(V_MT = 0, V_WF, IIF(V_ED <> 0, 1, 0));\n"

// Head of an UPDATE that writes V_STOCK back as text; the caller appends the WHERE clause. A piece
// good (V_WEIGHT 0) is written with no decimals and any other with three, so 12.000 is stored as
// '12' for a piece good and '12.000' for a weighed one.
#define ORKAL_STORE_STOCK                                                                                    \
    "UPDATE GOODS SET GOOD_COUNT = IIF(:V_WEIGHT = 0, CAST(CAST(:V_STOCK AS DECIMAL(10,0)) AS "              \
    "VARCHAR(15)),\n"                                                                                        \
    "                                   CAST(CAST(:V_STOCK AS DECIMAL(10,3)) AS VARCHAR(15)))\n"

// Sums the signed movements of good V_GID dated on or after dateVar; the name is pasted after a
// colon, so it must be a parameter or variable of the enclosing procedure, and the caller appends
// INTO. Sale lines take the amount from DD_GOOD_COUNT, warehouse lines from DD_GOOD_PRICE_CURRENT,
// where DOC_GOODMOVE_SAVE_12 stores it. ORKAL_QTY turns blank text into NULL, and so does a line
// matching no branch; SUM skips both, and COALESCE gives 0 when nothing matches. Example: a sale
// of 2 with check type 1 and a posted receipt of 5 give 3.
#define ORKAL_MOVED_SINCE(dateVar)                                                                             \
    "SELECT COALESCE(SUM(CASE\n"                                                                               \
    "  WHEN D.DOC_TYPE = 3 AND DD.DD_GOOD_PAYTYPE = 4 AND D.DOC_CHECK_TYPE IN (1, 4) THEN -" ORKAL_QTY(        \
        "DD.DD_GOOD_COUNT") "\n"                                                                               \
                            "  WHEN D.DOC_TYPE = 3 AND DD.DD_GOOD_PAYTYPE = 4 AND D.DOC_CHECK_TYPE IN (2, "    \
                            "3) THEN " ORKAL_QTY(                                                              \
                                "DD.DD_GOOD_COUNT") "\n"                                                       \
                                                    "  WHEN D.DOC_TYPE IN (51, 52) AND D.DOC_CHECK_TYPE = "    \
                                                    "2 THEN " ORKAL_QTY(                                       \
                                                        "DD.DD_GOOD_PRICE_CURRENT") "\n"                       \
                                                                                    "  WHEN D.DOC_TYPE = "     \
                                                                                    "53 AND "                  \
                                                                                    "D.DOC_CHECK_TYPE = 2 "    \
                                                                                    "THEN -" ORKAL_QTY(        \
                                                                                        "DD.DD_GOOD_PRICE_"    \
                                                                                        "CURRENT") "\n"        \
                                                                                                   "  "        \
                                                                                                   "END), "    \
                                                                                                   "0)\n"      \
                                                                                                   "FROM "     \
                                                                                                   "DOCUMEN"   \
                                                                                                   "TS_"       \
                                                                                                   "DETAIL "   \
                                                                                                   "DD "       \
                                                                                                   "JOIN "     \
                                                                                                   "DOCUMEN"   \
                                                                                                   "TS D "     \
                                                                                                   "ON "       \
                                                                                                   "D.DOC_"    \
                                                                                                   "ID = "     \
                                                                                                   "DD.DD_"    \
                                                                                                   "DOC_"      \
                                                                                                   "ID\n"      \
                                                                                                   "WHERE "    \
                                                                                                   "DD.DD_"    \
                                                                                                   "GOOD_"     \
                                                                                                   "ID = "     \
                                                                                                   ":V_GID "   \
                                                                                                   "AND "      \
                                                                                                   "D.DOC_"    \
                                                                                                   "DATE_D "   \
                                                                                                   ">= "       \
                                                                                                   ":" dateVar \
                                                                                                   "\n"

// Probes for a posted inventory (type 50, check type 2) that lists good V_GID. The text ends with
// AND, so the caller appends the date condition and the closing parenthesis of EXISTS.
#define ORKAL_POSTED_INVENTORY_OF_GOOD                                                                       \
    "SELECT 1 FROM DOCUMENTS D JOIN DOCUMENTS_DETAIL DD ON DD.DD_DOC_ID = D.DOC_ID\n"                        \
    "WHERE D.DOC_TYPE = 50 AND D.DOC_CHECK_TYPE = 2 AND DD.DD_GOOD_ID = :V_GID AND "

namespace orkal::db::upgrade {

// Writes one sale line. Only for check type 1 does it also lower the good's stock by I_GOOD_COUNT;
// other check types store the line and leave the stock alone. GOOD_W is compared with the literal
// exactly, ignoring the mark type. A match gets a whole-number count; every other value gets three
// decimals. Example: stock '7', count '2' and a matching GOOD_W store '5'. If no GOODS row
// matches, both UPDATEs touch nothing.
const char* const kDocDetailWriteProc = R"(CREATE OR ALTER PROCEDURE DOC_DETAIL_WRITE_PROC (
    I_DOC_ID INTEGER, I_GOOD_ID INTEGER, I_GOOD_NAME VARCHAR(80), I_GOOD_TYPE VARCHAR(5),
    I_GOOD_PRICE_MAIN VARCHAR(10), I_GOOD_PRICE_CURRENT VARCHAR(10), I_GOOD_COUNT VARCHAR(10),
    I_GOOD_EDIZM SMALLINT, I_GOOD_PAYTYPE INTEGER, I_CHECKTYPE INTEGER, I_DECLAR VARCHAR(32),
    I_GTIN VARCHAR(14), I_SERIAL_GTIN VARCHAR(14), I_DM_FULL VARCHAR(150), I_MARKTYPE SMALLINT)
AS
DECLARE VARIABLE V_W VARCHAR(10);
DECLARE VARIABLE V_STOCK DECIMAL(10,3);
BEGIN
  INSERT INTO DOCUMENTS_DETAIL (DD_DOC_ID, DD_GOOD_ID, DD_GOOD_NAME, DD_GOOD_TYPE, DD_GOOD_PRICE_MAIN,
    DD_GOOD_PRICE_CURRENT, DD_GOOD_COUNT, DD_GOOD_EDIZM, DD_GOOD_PAYTYPE, DD_DECLARE_NUMBER, DD_GTIN,
    DD_SERIAL_GTIN, DD_DM_FULL, DD_MARKTYPE)
  VALUES (:I_DOC_ID, :I_GOOD_ID, :I_GOOD_NAME, :I_GOOD_TYPE, :I_GOOD_PRICE_MAIN,
    :I_GOOD_PRICE_CURRENT, :I_GOOD_COUNT, :I_GOOD_EDIZM, :I_GOOD_PAYTYPE, :I_DECLAR, :I_GTIN,
    :I_SERIAL_GTIN, :I_DM_FULL, :I_MARKTYPE);
  SELECT GOOD_W, COALESCE(CAST(NULLIF(TRIM(GOOD_COUNT), '') AS DECIMAL(10,3)), 0)
  FROM GOODS WHERE GOOD_ID = :I_GOOD_ID INTO :V_W, :V_STOCK;
  IF (I_CHECKTYPE = 1) THEN
  BEGIN
    V_STOCK = V_STOCK - CAST(I_GOOD_COUNT AS DECIMAL(10,3));
    IF (V_W = 'нет') THEN
      UPDATE GOODS SET GOOD_COUNT = CAST(CAST(:V_STOCK AS DECIMAL(10,0)) AS VARCHAR(15)) WHERE GOOD_ID = :I_GOOD_ID;
    ELSE
      UPDATE GOODS SET GOOD_COUNT = CAST(CAST(:V_STOCK AS DECIMAL(10,3)) AS VARCHAR(15)) WHERE GOOD_ID = :I_GOOD_ID;
  END
END)";

// Returns one row for any id, because SUSPEND runs whether or not the SELECT found the good. O_W
// is 0 only when GOOD_W upper-cases to the word in the first WHEN; every other value, NULL
// included, gives 1. A missing country code comes back as '' and a missing mark type as 0.
const char* const kGoodData = R"(CREATE OR ALTER PROCEDURE GOOD_DATA (I_ID INTEGER)
RETURNS (O_NAME VARCHAR(80), O_PRICE VARCHAR(10), O_W SMALLINT, O_TYPE VARCHAR(5), O_EDIZM VARCHAR(10),
         O_COUNTRY CHAR(3), O_MARKTYPE SMALLINT, O_NALOG VARCHAR(8))
AS
BEGIN
  SELECT GOOD_NAME, GOOD_PRICE,
    CASE WHEN UPPER(GOOD_W) = 'НЕТ' THEN 0 WHEN UPPER(GOOD_W) = 'ДА' THEN 1 ELSE 1 END,
    GOOD_TYPE, GOOD_EDIZM, COALESCE(GOOD_COUNTRY_CODE, ''), COALESCE(GOOD_MARKTYPE, 0), GOOD_NALOG
  FROM GOODS WHERE GOOD_ID = :I_ID
  INTO :O_NAME, :O_PRICE, :O_W, :O_TYPE, :O_EDIZM, :O_COUNTRY, :O_MARKTYPE, :O_NALOG;
  SUSPEND;
END)";

// Receipt header lines, number prefix and counter; GOODSCHECKSETTINGS_WRITE keeps the table at one
// row.
const char* const kGoodsCheckSettingsTable =
    "CREATE TABLE GOODSCHECK_SETTINGS (  HEAD_ROW1 VARCHAR(100), HEAD_ROW2 VARCHAR(100),  HEAD_ROW3 "
    "VARCHAR(100), "
    "HEAD_ADDRESS VARCHAR(100),  GC_NUMBERPREF VARCHAR(10), GC_NUMBER INTEGER );";

const char* const kMarkCodeSoldTable =
    "CREATE TABLE MARKCODESOLD ( IDENTCODE VARCHAR(40), FRACTIONALCOUNT VARCHAR(10));";

// Deletes before inserting, so the table ends up holding only the row just written. Old values are
// not merged, so a caller changing one field must pass all the others again.
const char* const kGoodsCheckSettingsWrite = R"(CREATE OR ALTER PROCEDURE GOODSCHECKSETTINGS_WRITE (
    I_HROW1 VARCHAR(100), I_HROW2 VARCHAR(100), I_HROW3 VARCHAR(100), I_HADDR VARCHAR(100),
    I_NUMPREF VARCHAR(10), I_NUMBER INTEGER)
AS
BEGIN
  DELETE FROM GOODSCHECK_SETTINGS;
  INSERT INTO GOODSCHECK_SETTINGS (HEAD_ROW1, HEAD_ROW2, HEAD_ROW3, HEAD_ADDRESS, GC_NUMBERPREF, GC_NUMBER)
  VALUES (:I_HROW1, :I_HROW2, :I_HROW3, :I_HADDR, :I_NUMPREF, :I_NUMBER);
END)";

// Inserts an all-default DOCUMENTS row and returns its DOC_ID. SUSPEND makes the procedure
// selectable, so the id is read as a result row.
const char* const kDocumentsAddRecord = R"(CREATE OR ALTER PROCEDURE DOCUMENTS_ADD_RECORD
RETURNS (O_DOC_ID INTEGER)
AS
BEGIN
  INSERT INTO DOCUMENTS DEFAULT VALUES RETURNING DOC_ID INTO :O_DOC_ID;
  SUSPEND;
END)";

// Lines of the goods receipt to print, filled through GOODSCHECK_EDIT.
const char* const kGoodsCheckTable =
    "CREATE TABLE GOODSCHECK (NUMPOS INTEGER, G_CODE INTEGER, G_ART VARCHAR(15), G_NAME VARCHAR(80), "
    "G_PRICE VARCHAR(15), G_SUMM VARCHAR(15), G_COUNT VARCHAR(15), G_EDIZM VARCHAR(10));";

// Mode 1 empties GOODSCHECK and mode 2 appends one line; any other mode does nothing. A caller
// that appends without first calling mode 1 keeps the previous receipt's lines.
const char* const kGoodsCheckEdit = R"(CREATE OR ALTER PROCEDURE GOODSCHECK_EDIT (
    i_mode integer, i_numpos integer, i_code integer, i_art varchar(15), i_name varchar(80),
    i_price varchar(15), i_summ varchar(15), i_count varchar(15), i_edizm varchar(10))
AS
BEGIN
  IF (i_mode = 1) THEN
    DELETE FROM GOODSCHECK;
  ELSE IF (i_mode = 2) THEN
    INSERT INTO GOODSCHECK (NUMPOS, G_CODE, G_ART, G_NAME, G_PRICE, G_SUMM, G_COUNT, G_EDIZM)
    VALUES (:i_numpos, :i_code, :i_art, :i_name, :i_price, :i_summ, :i_count, :i_edizm);
END)";

// Takes G_RECORD_ID from generator GEN_RECORD_ID only when the insert leaves it NULL, so an
// explicit value is kept. Plain CREATE TRIGGER is rejected if the trigger already exists.
const char* const kGoodsTempTrigger = R"(CREATE TRIGGER GOODS_TEMP_BI FOR GOODS_TEMP
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.G_RECORD_ID IS NULL) THEN
    NEW.G_RECORD_ID = GEN_ID(GEN_RECORD_ID, 1);
END)";

// i_country is wider than the scratch column once was: the longest country names exceed 32.
const char* const kGoodsTempAddRecord = R"(CREATE OR ALTER PROCEDURE GOODS_TEMP_ADDRECORD (
    i_id integer, i_name varchar(80), i_price varchar(10), i_edizm varchar(10), i_country varchar(100),
    i_declar_number varchar(32), i_barcode varchar(32))
AS
BEGIN
  INSERT INTO GOODS_TEMP (G_ID, G_NAME, G_PRICE, G_EDIZM, G_COUNTRY, G_DECLAR_NUMBER, G_BARCODE)
  VALUES (:i_id, :i_name, :i_price, :i_edizm, :i_country, :i_declar_number, :i_barcode);
END)";

// Name and value pairs; nothing in the table keeps a name unique.
const char* const kOptionsTable = "CREATE TABLE OPTIONS (OPTION_NAME VARCHAR(30), OPTION_VALUE VARCHAR(50));";

const char* const kQuantityMeasuresUsedTable =
    "CREATE TABLE QUANTITYMEASURESUSED ( QMU_ORDERNUMBER SMALLINT, QMU_PRINTVALUE VARCHAR(10),  "
    "QMU_FFDVALUE SMALLINT, QMU_DESCRIPTION VARCHAR(150));";

// Inserts a document header and returns the new DOC_ID. Date and time arrive as text and are cast
// to DATE and TIME, so text the engine cannot read as either makes the whole call fail.
const char* const kDocWrite = R"(CREATE OR ALTER PROCEDURE DOC_WRITE (
    i_doc_type integer, i_doc_checktype integer, i_doc_number integer, i_doc_fpd varchar(15),
    i_doc_date varchar(10), i_doc_time varchar(5), i_doc_summ_full varchar(10), i_doc_pay_nal varchar(10),
    i_doc_pay_el varchar(10), i_doc_pay_advance varchar(10), i_doc_pay_credit varchar(10),
    i_doc_pay_meeting varchar(10), i_doc_sno smallint, i_doc_user varchar(50), i_doc_buyer_name varchar(150),
    i_doc_buyer_inn varchar(12))
RETURNS (o_doc_id integer)
AS
BEGIN
  INSERT INTO DOCUMENTS (DOC_TYPE, DOC_CHECK_TYPE, DOC_NUMBER, DOC_FPD, DOC_DATE_D, DOC_TIME_T, DOC_SUMM_FULL,
    DOC_PAY_NAL, DOC_PAY_EL, DOC_PAY_ADVANCE, DOC_PAY_CREDIT, DOC_PAY_MEETING, DOC_SNO, DOC_USER,
    DOC_BUYER_NAME, DOC_BUYER_INN)
  VALUES (:i_doc_type, :i_doc_checktype, :i_doc_number, :i_doc_fpd, CAST(:i_doc_date AS DATE),
    CAST(:i_doc_time AS TIME), :i_doc_summ_full, :i_doc_pay_nal, :i_doc_pay_el, :i_doc_pay_advance,
    :i_doc_pay_credit, :i_doc_pay_meeting, :i_doc_sno, :i_doc_user, :i_doc_buyer_name, :i_doc_buyer_inn)
  RETURNING DOC_ID INTO :o_doc_id;
  SUSPEND;
END)";

// Stores one document line with its marking, tax and country fields. Unlike DOC_DETAIL_WRITE_PROC,
// it never changes stock.
const char* const kDocDetailWrite = R"(CREATE OR ALTER PROCEDURE DOC_DETAIL_WRITE (
    i_doc_id integer, i_good_id integer, i_good_name varchar(150), i_good_type varchar(5),
    i_good_price_main varchar(10), i_good_price_current varchar(10), i_good_count varchar(10),
    i_good_edizm smallint, i_good_paytype integer, i_marktype smallint, i_taxrate smallint,
    i_gtin varchar(14), i_serial_gtin varchar(20), i_dm_full varchar(150), i_country_code smallint,
    i_declar varchar(32), i_fractional_count varchar(15))
AS
BEGIN
  INSERT INTO DOCUMENTS_DETAIL (DD_DOC_ID, DD_GOOD_ID, DD_GOOD_NAME, DD_GOOD_TYPE, DD_GOOD_PRICE_MAIN,
    DD_GOOD_PRICE_CURRENT, DD_GOOD_COUNT, DD_GOOD_EDIZM, DD_GOOD_PAYTYPE, DD_MARKTYPE, DD_TAXRATE, DD_GTIN,
    DD_SERIAL_GTIN, DD_DM_FULL, DD_COUNTRY_CODE, DD_DECLARE_NUMBER, DD_FRACTIONAL_COUNT)
  VALUES (:i_doc_id, :i_good_id, :i_good_name, :i_good_type, :i_good_price_main,
    :i_good_price_current, :i_good_count, :i_good_edizm, :i_good_paytype, :i_marktype, :i_taxrate, :i_gtin,
    :i_serial_gtin, :i_dm_full, :i_country_code, :i_declar, :i_fractional_count);
END)";

// Returns 1 for a weighed good and 0 for a piece good. An unmarked good is weighed unless GOOD_W
// lower-cases to the compared word; a marked good is weighed when GOOD_EDIZM_FFD is not 0. The
// ROW_COUNT test keeps the default for an unknown id, which therefore returns 1. A NULL
// GOOD_EDIZM_FFD fails V_ED = 0 and also gives 1.
const char* const kGoodIsWeight12 = R"(CREATE OR ALTER PROCEDURE GOOD_IS_WEIGHT_12 (i_gid integer)
RETURNS (o_weight integer)
AS
DECLARE VARIABLE V_MT SMALLINT;
DECLARE VARIABLE V_ED SMALLINT;
DECLARE VARIABLE V_W VARCHAR(10);
BEGIN
  o_weight = 1;
  SELECT good_marktype, good_edizm_ffd, good_w FROM GOODS WHERE GOOD_ID = :i_gid INTO :V_MT, :V_ED, :V_W;
  IF (ROW_COUNT > 0) THEN
  BEGIN
    IF (V_MT = 0) THEN
      o_weight = IIF(LOWER(V_W) = 'нет', 0, 1);
    ELSE
      o_weight = IIF(V_ED = 0, 0, 1);
  END
  SUSPEND;
END)";

// Saves (i_action 0) or posts (i_action 1) a document of type i_dt from the rows of GOODS_TEMP.
// i_mode 1 rewrites document i_did after dropping its lines; any other mode inserts a new
// document. A row's value is G_DECLAR_NUMBER for an inventory (50) and G_PRICE otherwise; saving
// stores every row, posting only rows with a value. A posted inventory sets stock to the counted
// amount plus later movements unless a later posted inventory lists the good: counted 10, sold 2
// and received 5 give 13. Other types add (53 subtracts). Receipts (51) with a declaration also
// upsert a confirmed PORTIONS batch.
const char* const kDocGoodMoveSave12 =
    R"(CREATE OR ALTER PROCEDURE DOC_GOODMOVE_SAVE_12 (
    i_mode integer, i_action integer, i_did integer, i_dd date, i_dt integer, i_dn integer,
    i_du varchar(50), i_suppl_id varchar(10))
RETURNS (o_did integer)
AS
DECLARE VARIABLE V_GID INTEGER;
DECLARE VARIABLE V_NAME VARCHAR(80);
DECLARE VARIABLE V_PRICE VARCHAR(15);
DECLARE VARIABLE V_DECLAR VARCHAR(32);
DECLARE VARIABLE V_VALUE VARCHAR(32);
DECLARE VARIABLE V_QTY DECIMAL(15,3);
DECLARE VARIABLE V_STOCK DECIMAL(15,3);
DECLARE VARIABLE V_MOVED DECIMAL(15,3);
DECLARE VARIABLE V_MT SMALLINT;
DECLARE VARIABLE V_ED SMALLINT;
DECLARE VARIABLE V_WF SMALLINT;
DECLARE VARIABLE V_WEIGHT SMALLINT;
BEGIN
  IF (i_mode = 1) THEN
  BEGIN
    DELETE FROM DOCUMENTS_DETAIL WHERE DD_DOC_ID = :i_did;
    UPDATE DOCUMENTS SET DOC_SUMM_FULL = :i_suppl_id, DOC_DATE_D = :i_dd, DOC_USER = :i_du WHERE DOC_ID = :i_did;
    o_did = i_did;
  END
  ELSE
    INSERT INTO DOCUMENTS (DOC_TYPE, DOC_NUMBER, DOC_CHECK_TYPE, DOC_SUMM_FULL, DOC_DATE_D, DOC_USER)
    VALUES (:i_dt, :i_dn, 1, :i_suppl_id, :i_dd, :i_du)
    RETURNING DOC_ID INTO :o_did;

  FOR SELECT G_ID, G_NAME, G_PRICE, TRIM(G_DECLAR_NUMBER) FROM GOODS_TEMP
      INTO :V_GID, :V_NAME, :V_PRICE, :V_DECLAR DO
  BEGIN
    V_VALUE = IIF(i_dt = 50, V_DECLAR, V_PRICE);
    IF (i_action = 0 OR TRIM(COALESCE(V_VALUE, '')) <> '') THEN
    BEGIN
      IF (i_dt = 50) THEN
        INSERT INTO DOCUMENTS_DETAIL (DD_DOC_ID, DD_GOOD_ID, DD_GOOD_NAME, DD_GOOD_PRICE_MAIN, DD_GOOD_PRICE_CURRENT)
        VALUES (:o_did, :V_GID, :V_NAME, :V_PRICE, :V_DECLAR);
      ELSE IF (i_dt = 51) THEN
        INSERT INTO DOCUMENTS_DETAIL (DD_DOC_ID, DD_GOOD_ID, DD_GOOD_NAME, DD_GOOD_PRICE_CURRENT, DD_DECLARE_NUMBER)
        VALUES (:o_did, :V_GID, :V_NAME, :V_PRICE, :V_DECLAR);
      ELSE
        INSERT INTO DOCUMENTS_DETAIL (DD_DOC_ID, DD_GOOD_ID, DD_GOOD_NAME, DD_GOOD_PRICE_CURRENT)
        VALUES (:o_did, :V_GID, :V_NAME, :V_PRICE);
    END
    IF (i_action = 1 AND TRIM(COALESCE(V_VALUE, '')) <> '') THEN
    BEGIN
      V_QTY = CAST(TRIM(V_VALUE) AS DECIMAL(15,3));
)" ORKAL_WEIGHT_RULE R"(
      IF (i_dt = 50) THEN
      BEGIN
        IF (NOT EXISTS()" ORKAL_POSTED_INVENTORY_OF_GOOD R"(
              (D.DOC_DATE_D > :i_dd OR (D.DOC_DATE_D = :i_dd AND D.DOC_ID > :o_did)))) THEN
        BEGIN
          )" ORKAL_MOVED_SINCE("i_dd") R"(INTO :V_MOVED;
          V_STOCK = V_QTY + V_MOVED;
          )" ORKAL_STORE_STOCK R"(WHERE GOOD_ID = :V_GID AND GOOD_ISGOOD = 1;
        END
      END
      ELSE
      BEGIN
        IF (NOT EXISTS()" ORKAL_POSTED_INVENTORY_OF_GOOD R"(D.DOC_DATE_D > :i_dd)) THEN
        BEGIN
          SELECT COALESCE()" ORKAL_QTY("GOOD_COUNT") R"(, 0) FROM GOODS WHERE GOOD_ID = :V_GID INTO :V_STOCK;
          V_STOCK = IIF(i_dt = 53, V_STOCK - V_QTY, V_STOCK + V_QTY);
          )" ORKAL_STORE_STOCK R"(WHERE GOOD_ID = :V_GID;
        END
        IF (i_dt = 51 AND TRIM(COALESCE(V_DECLAR, '')) <> '') THEN
        BEGIN
          UPDATE PORTIONS SET P_GOOD_COUNT = :V_PRICE, P_DATE = :i_dd,
            P_SUPPLIER_ID = CAST(NULLIF(TRIM(:i_suppl_id), '') AS INTEGER), P_CONFIRM = 1
          WHERE P_DOC_ID = :o_did AND P_GOOD_ID = :V_GID AND P_DECLAR_NUMBER = :V_DECLAR;
          IF (ROW_COUNT = 0) THEN
            INSERT INTO PORTIONS (P_GOOD_ID, P_GOOD_COUNT, P_GOOD_COUNT_OFFS, P_DATE, P_DOC_ID, P_SUPPLIER_ID,
              P_DECLAR_NUMBER, P_CONFIRM)
            VALUES (:V_GID, :V_PRICE, '0', :i_dd, :o_did, CAST(NULLIF(TRIM(:i_suppl_id), '') AS INTEGER),
              :V_DECLAR, 1);
        END
      END
    END
  END

  IF (i_action = 0) THEN
    UPDATE DOCUMENTS SET DOC_CHECK_TYPE = 1 WHERE DOC_ID = :o_did;
  ELSE
  BEGIN
    UPDATE DOCUMENTS SET DOC_CHECK_TYPE = 2 WHERE DOC_ID = :o_did;
    IF (i_dt = 50) THEN
      DELETE FROM GOODS_TEMP WHERE TRIM(COALESCE(G_DECLAR_NUMBER, '')) = '';
    ELSE
      DELETE FROM GOODS_TEMP WHERE TRIM(COALESCE(G_PRICE, '')) = '';
  END
  SUSPEND;
END)";

// Only a posted document is undone: undoing twice would move the stock twice.
const char* const kDocGoodMoveBack12 =
    R"(CREATE OR ALTER PROCEDURE DOC_GOODMOVE_BACK_12 (i_did integer)
AS
DECLARE VARIABLE V_DT INTEGER;
DECLARE VARIABLE V_DD DATE;
DECLARE VARIABLE V_DS INTEGER;
DECLARE VARIABLE V_GID INTEGER;
DECLARE VARIABLE V_PRICE VARCHAR(15);
DECLARE VARIABLE V_QTY DECIMAL(15,3);
DECLARE VARIABLE V_STOCK DECIMAL(15,3);
DECLARE VARIABLE V_MOVED DECIMAL(15,3);
DECLARE VARIABLE V_PREV_ID INTEGER;
DECLARE VARIABLE V_PREV_DATE DATE;
DECLARE VARIABLE V_MT SMALLINT;
DECLARE VARIABLE V_ED SMALLINT;
DECLARE VARIABLE V_WF SMALLINT;
DECLARE VARIABLE V_WEIGHT SMALLINT;
BEGIN
  SELECT DOC_TYPE, DOC_DATE_D, DOC_CHECK_TYPE FROM DOCUMENTS WHERE DOC_ID = :i_did INTO :V_DT, :V_DD, :V_DS;
  IF (V_DS IS DISTINCT FROM 2) THEN
    EXIT;
  FOR SELECT G_ID, G_PRICE FROM GOODS_TEMP INTO :V_GID, :V_PRICE DO
  BEGIN
)" ORKAL_WEIGHT_RULE R"(
    IF (V_DT = 50) THEN
    BEGIN
      IF (NOT EXISTS()" ORKAL_POSTED_INVENTORY_OF_GOOD R"(
            (D.DOC_DATE_D > :V_DD OR (D.DOC_DATE_D = :V_DD AND D.DOC_ID > :i_did)))) THEN
      BEGIN
        V_PREV_ID = NULL;
        V_PREV_DATE = NULL;
        SELECT FIRST 1 D.DOC_ID, D.DOC_DATE_D FROM DOCUMENTS D
        WHERE D.DOC_TYPE = 50 AND D.DOC_CHECK_TYPE = 2 AND D.DOC_ID <> :i_did
          AND (D.DOC_DATE_D < :V_DD OR (D.DOC_DATE_D = :V_DD AND D.DOC_ID < :i_did))
          AND EXISTS(SELECT 1 FROM DOCUMENTS_DETAIL X WHERE X.DD_DOC_ID = D.DOC_ID AND X.DD_GOOD_ID = :V_GID)
        ORDER BY D.DOC_ID DESC
        INTO :V_PREV_ID, :V_PREV_DATE;
        IF (V_PREV_ID IS NOT NULL) THEN
        BEGIN
          SELECT COALESCE(SUM()" ORKAL_QTY("DD_GOOD_PRICE_CURRENT") R"(), 0) FROM DOCUMENTS_DETAIL
          WHERE DD_DOC_ID = :V_PREV_ID AND DD_GOOD_ID = :V_GID INTO :V_STOCK;
          )" ORKAL_MOVED_SINCE("V_PREV_DATE") R"(INTO :V_MOVED;
          V_STOCK = V_STOCK + V_MOVED;
          )" ORKAL_STORE_STOCK R"(WHERE GOOD_ID = :V_GID AND GOOD_ISGOOD = 1;
        END
      END
    END
    ELSE
    BEGIN
      IF (TRIM(COALESCE(V_PRICE, '')) <> '' AND NOT EXISTS()" ORKAL_POSTED_INVENTORY_OF_GOOD
                                              R"(D.DOC_DATE_D > :V_DD)) THEN
      BEGIN
        V_QTY = CAST(TRIM(V_PRICE) AS DECIMAL(15,3));
        SELECT COALESCE()" ORKAL_QTY("GOOD_COUNT") R"(, 0) FROM GOODS WHERE GOOD_ID = :V_GID INTO :V_STOCK;
        V_STOCK = IIF(V_DT = 53, V_STOCK + V_QTY, V_STOCK - V_QTY);
        )" ORKAL_STORE_STOCK R"(WHERE GOOD_ID = :V_GID;
      END
      IF (V_DT = 51) THEN
        UPDATE PORTIONS SET P_CONFIRM = 0 WHERE P_DOC_ID = :i_did AND P_GOOD_ID = :V_GID;
    END
  END
  UPDATE DOCUMENTS SET DOC_CHECK_TYPE = 1 WHERE DOC_ID = :i_did;
END)";

// One row per CDN refresh with its time; deleting a row removes its CDN_AREAS rows through ON
// DELETE CASCADE.
const char* const kCdnUpdateTable =
    "CREATE TABLE CDN_UPDATE ( ID_RECORD INTEGER NOT NULL CONSTRAINT PK_CDN_UPDATE PRIMARY KEY,  TIMEUPDATE "
    "TIMESTAMP); ";

const char* const kCdnAreasTable = "CREATE TABLE CDN_AREAS ( ID_UPDATE INTEGER, CDN_NAME VARCHAR(50), "
                                   "CDN_DELAY INTEGER, CDN_DELAY_EX INTEGER, "
                                   "CDN_BLOCKED SMALLINT, BLOCKED_TIME TIMESTAMP,  CONSTRAINT FK_CDN_AREAS "
                                   "FOREIGN KEY (ID_UPDATE)  REFERENCES "
                                   "CDN_UPDATE (ID_RECORD)  ON DELETE CASCADE ON UPDATE CASCADE ); ";

// Takes ID_RECORD from GEN_CDNQUERY_ID when the insert leaves it NULL, which lets CDNAreas_UPDATE
// insert only TIMEUPDATE and read the id back.
const char* const kCdnUpdateTrigger = R"(CREATE TRIGGER CDN_UPDATE_BI FOR CDN_UPDATE
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID_RECORD IS NULL) THEN
    NEW.ID_RECORD = NEXT VALUE FOR GEN_CDNQUERY_ID;
END)";

// Mode 1 deletes every CDN_UPDATE row, and through the cascading key every CDN_AREAS row, then
// inserts a fresh row and returns its id. Mode 2 adds one area under i_id_update and leaves o_id
// NULL. So mode 1 runs first, and its o_id is passed to each mode-2 call; an id with no CDN_UPDATE
// row breaks the foreign key and the insert fails.
const char* const kCdnAreasUpdate = R"(CREATE OR ALTER PROCEDURE CDNAreas_UPDATE (
    i_mode integer, i_newtime timestamp, i_id_update integer, i_cdn_name varchar(50) = null,
    i_cdn_delay integer = null, i_cdn_delay_ex integer = null, i_cdn_blocked smallint = 0,
    i_blocked_time timestamp = null)
RETURNS (o_id integer)
AS
BEGIN
  IF (i_mode = 1) THEN
  BEGIN
    DELETE FROM CDN_UPDATE;
    INSERT INTO CDN_UPDATE (TIMEUPDATE) VALUES (:i_newtime) RETURNING ID_RECORD INTO :o_id;
  END
  ELSE IF (i_mode = 2) THEN
    INSERT INTO CDN_AREAS (ID_UPDATE, CDN_NAME, CDN_DELAY, CDN_DELAY_EX, CDN_BLOCKED, BLOCKED_TIME)
    VALUES (:i_id_update, :i_cdn_name, :i_cdn_delay, :i_cdn_delay_ex, :i_cdn_blocked, :i_blocked_time);
  SUSPEND;
END)";

// Name and code pairs of mark types; MARKTYPERRUSED below has the same shape.
const char* const kMarkTypeUsedTable =
    "CREATE TABLE MARKTYPEUSED (MARKTYPENAME VARCHAR(40), MARKTYPECODE INTEGER);";
const char* const kMarkTypeRrUsedTable =
    "CREATE TABLE MARKTYPERRUSED (MARKTYPENAME VARCHAR(40), MARKTYPECODE INTEGER);";

// Moves a good's stock by an amount inside the caller's transaction. The row is locked before it
// is read, so another till selling the same good waits for this receipt (or conflicts and tries
// again) instead of writing over it. Unreadable stock counts as 0; the result is written with 0 or
// 3 decimals, rounded half away from zero.
const char* const kGoodStockMove = R"(CREATE OR ALTER PROCEDURE GOOD_STOCK_MOVE (
    I_GOOD_ID INTEGER,
    I_AMOUNT NUMERIC(18,3),
    I_DECIMALS SMALLINT)
AS
DECLARE VARIABLE V_TEXT VARCHAR(15);
DECLARE VARIABLE V_COUNT NUMERIC(18,3);
BEGIN
  UPDATE GOODS SET GOOD_COUNT = GOOD_COUNT WHERE GOOD_ID = :I_GOOD_ID;
  SELECT GOOD_COUNT FROM GOODS WHERE GOOD_ID = :I_GOOD_ID INTO :V_TEXT;
  V_COUNT = 0;
  BEGIN
    V_COUNT = COALESCE(CAST(TRIM(:V_TEXT) AS NUMERIC(18,3)), 0);
    WHEN ANY DO V_COUNT = 0;
  END
  V_COUNT = V_COUNT + :I_AMOUNT;
  IF (I_DECIMALS = 0) THEN
    V_TEXT = CAST(CAST(ROUND(:V_COUNT, 0) AS BIGINT) AS VARCHAR(15));
  ELSE
    V_TEXT = CAST(:V_COUNT AS VARCHAR(15));
  UPDATE GOODS SET GOOD_COUNT = :V_TEXT WHERE GOOD_ID = :I_GOOD_ID;
END)";

} // namespace orkal::db::upgrade
