#pragma once

#include <span>
#include <string_view>

namespace orkal::marking {

// How the DataMatrix entry dialog treats a good of the type.
enum class MarkScanKind {
    NotMarked,   // 0
    PerType,     // FormatMarkCode (which refuses every code of 24, 31 and 37..50)
    ByList,      // FormatMarkCodeByList
    Unsupported, // refused before any formatting
};

struct MarkTypeNames {
    int code;
    std::string_view listName;        // MarkTypeListName: catalogue lists
    std::string_view displayName;     // MarkTypeDisplayName: dialogs, permissive-mode hint
    std::string_view shortName;       // MarkTypeShortName: receipt search, goods found
    std::string_view formatErrorName; // name in the generic format-error message
    std::string_view exportName;      // MarkTypeExportName: goods exchange files
};

// Every code that has a name anywhere, in ascending order; a missing name is empty.
std::span<const MarkTypeNames> MarkTypeTable();

// Name lookups by code; empty for a code without that name.
std::string_view MarkTypeListName(int code);
std::string_view MarkTypeDisplayName(int code);
std::string_view MarkTypeShortName(int code);
std::string_view MarkTypeFormatErrorName(int code);
std::string_view MarkTypeExportName(int code);

MarkScanKind MarkTypeScanKind(int code);

// Import tokens of a code (lower case), in the order they are tried.
std::span<const std::string_view> MarkTypeImportTokens(int code);

// The code whose token equals the first four characters of the lower-cased field; -1 when none does.
int MarkTypeFromImportField(std::string_view field);

struct MarkTypeChoice {
    int code;
    std::string_view name;
};

// Goods editor when no types are chosen in the settings, starting with code 0.
std::span<const MarkTypeChoice> FullMarkTypeSelection();
// Settings: the types that may be used (`MarkTypeList`).
std::span<const MarkTypeChoice> MarkTypeList();
// Settings: the types that may be put under the permissive-mode check (`MarkTypeListBox`).
std::span<const MarkTypeChoice> MarkTypeListBox();

} // namespace orkal::marking
