/*
 * Parses the report project JSON into named ReportLayout trees. Open reads and parses the file,
 * then ReadReport builds each report: ReadPage makes the page layout, and ReadItems and ReadItem
 * recurse through the items. Region items call ReadBand for their bands, and footer bands recurse
 * back into ReadItems. All readers of one report share a single names list, so item and band names
 * must be unique, ignoring case, across the whole report. Any layout problem throws LayoutError;
 * Open catches it, drops every report already read and records the message, so the project stays
 * unopened.
 */
#include "reports/ReportProject.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <stdexcept>

namespace orkal::reports {
namespace {

// A layout mistake, with the place it was found.
struct LayoutError : std::runtime_error {
    // The message is converted to std::string so what() can carry it; Open turns it back with
    // fromStdString.
    explicit LayoutError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// A missing or null key gives the fallback. Any other non-number, or a negative number, throws;
// zero is allowed. Example: {"width": -1} throws, while {"width": null} returns the fallback.
qreal Length(const QJsonObject& o, const char* key, qreal fallback, const QString& where) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isDouble() || v.toDouble() < 0)
        throw LayoutError(where + ": \"" + key + "\" is not a length");
    return v.toDouble();
}

// Only a missing key gives the fallback. A present key that matches no choice throws, and so does
// a null or non-string value, because its toString matches none of the table texts. Matching is
// case-sensitive, so "Left" throws.
template <typename E, size_t N>
E Choice(const QJsonObject& o, const char* key, const std::pair<const char*, E> (&choices)[N], E fallback,
         const QString& where) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    for (const auto& [text, value] : choices)
        if (v.toString() == QLatin1String(text))
            return value;
    throw LayoutError(where + ": unknown " + key + " \"" + v.toString() + "\"");
}

// Lookup tables for Choice; N is deduced from the table, so a new row needs no other change.
const std::pair<const char*, Align> kAligns[] = {
    {"left", Align::Left}, {"center", Align::Center}, {"right", Align::Right}};
const std::pair<const char*, VAlign> kVAligns[] = {
    {"top", VAlign::Top}, {"center", VAlign::Center}, {"bottom", VAlign::Bottom}};

// Starts from the given font and overrides only the keys present, so a missing font object or key
// keeps the inherited value. Values are not range-checked: a non-number size becomes 0 and a
// non-bool bold or italic becomes false.
FontStyle ReadFont(const QJsonValue& v, FontStyle font = {}) {
    const QJsonObject o = v.toObject();
    if (o.contains("family"))
        font.family = o.value("family").toString();
    if (o.contains("size"))
        font.pointSize = o.value("size").toDouble();
    if (o.contains("bold"))
        font.bold = o.value("bold").toBool();
    if (o.contains("italic"))
        font.italic = o.value("italic").toBool();
    return font;
}

// Declared ahead because ReadItems and ReadBand, defined before it, call it, and ReadItem calls
// both of them back.
ItemNode ReadItem(const QJsonObject& o, const QString& report, QStringList& names);

// A missing or non-array value yields no items; one element that is not an object fails the whole
// report.
std::vector<ItemNode> ReadItems(const QJsonValue& v, const QString& report, QStringList& names) {
    std::vector<ItemNode> items;
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isObject())
            throw LayoutError(report + ": an item is not an object");
        items.push_back(ReadItem(item.toObject(), report, names));
    }
    return items;
}

// Names are compared ignoring case, so "Total" and "total" clash. Callers pass the report name as
// where, so the message does not rely on the name being checked.
void AddName(const QString& name, const QString& where, QStringList& names) {
    if (name.isEmpty())
        throw LayoutError(where + ": an item without a name");
    if (names.contains(name, Qt::CaseInsensitive))
        throw LayoutError(where + ": two items named " + name);
    names << name;
}

// The band's name goes into the same list as item names. Only the kinds "data" and "footer" are
// accepted; an unknown or missing kind throws after the name is recorded.
Band ReadBand(const QJsonObject& o, const QString& report, QStringList& names) {
    Band band;
    band.name = o.value("name").toString();
    const QString where = report + " " + band.name;
    AddName(band.name, report, names);
    const QString kind = o.value("kind").toString();
    if (kind == "data") {
        band.kind = Band::Kind::Data;
        // Each column defaults to width 1 and left alignment; a column that is not an object reads
        // as empty fields with those defaults.
        for (const QJsonValue& c : o.value("columns").toArray()) {
            const QJsonObject co = c.toObject();
            BandColumn column;
            column.field = co.value("field").toString();
            column.title = co.value("title").toString();
            column.width = Length(co, "width", 1, where + " " + column.field);
            column.align = Choice(co, "align", kAligns, Align::Left, where);
            column.wrap = co.value("wrap").toBool();
            band.columns.push_back(column);
        }
        // A data band must have at least one column, whether "columns" is missing, empty or not an
        // array.
        if (band.columns.empty())
            throw LayoutError(where + ": a data band without columns");
        // Row and header heights fall back to the values Band starts with.
        band.rowHeight = Length(o, "rowHeight", band.rowHeight, where);
        band.headerHeight = Length(o, "headerHeight", band.headerHeight, where);
        // The band font starts from a default FontStyle rather than the report font, and the
        // header font starts from its own preset.
        band.font = ReadFont(o.value("font"));
        band.headerFont = ReadFont(o.value("headerFont"), FontStyle{{}, 0, true, false});
    } else if (kind == "footer") {
        band.kind = Band::Kind::Footer;
        band.height = Length(o, "height", band.height, where);
        // Footer items share the report's name list, so they may not repeat any item or band name
        // anywhere in the report.
        band.items = ReadItems(o.value("items"), report, names);
    } else {
        throw LayoutError(where + ": unknown band kind \"" + kind + "\"");
    }
    return band;
}

// Each missing side of the box defaults to 0; visible defaults to true and everyPage to false,
// also when those values are not booleans.
ItemNode ReadItem(const QJsonObject& o, const QString& report, QStringList& names) {
    ItemNode item;
    item.name = o.value("name").toString();
    const QString where = report + " " + item.name;
    AddName(item.name, report, names);
    item.box = QRectF(Length(o, "left", 0, where), Length(o, "top", 0, where), Length(o, "width", 0, where),
                      Length(o, "height", 0, where));
    item.visible = o.value("visible").toBool(true);
    item.everyPage = o.value("everyPage").toBool(false);
    const QString kind = o.value("kind").toString();
    if (kind == "text") {
        item.kind = ItemNode::Kind::Text;
        item.text.text = o.value("text").toString();
        item.text.font = ReadFont(o.value("font"));
        item.text.align = Choice(o, "align", kAligns, Align::Left, where);
        item.text.valign = Choice(o, "valign", kVAligns, VAlign::Top, where);
        item.text.wrap = o.value("wrap").toBool();
        item.text.border = o.value("border").toBool();
    } else if (kind == "line") {
        item.kind = ItemNode::Kind::Line;
        // The pen defaults to half a point, also when "pen" is present but not a number.
        item.line.penPoints = o.value("pen").toDouble(0.5);
    } else if (kind == "section") {
        item.kind = ItemNode::Kind::Section;
        // A section's items recurse with the same name list.
        item.items = ReadItems(o.value("items"), report, names);
    } else if (kind == "region") {
        item.kind = ItemNode::Kind::Region;
        // No height: the region runs to the bottom margin.
        if (!o.contains("height"))
            item.box.setHeight(-1);
        // Region bands have no default and may be empty; a band that is not an object has no name,
        // so AddName throws.
        for (const QJsonValue& b : o.value("bands").toArray())
            item.bands.push_back(ReadBand(b.toObject(), report, names));
    } else {
        // An unknown or missing item kind fails the whole report.
        throw LayoutError(where + ": unknown item kind \"" + kind + "\"");
    }
    return item;
}

QPageLayout ReadPage(const QJsonObject& o, const QString& report) {
    const QString sizeName = o.value("size").toString("A4");
    QPageSize size;
    if (sizeName == "A4")
        size = QPageSize(QPageSize::A4);
    else if (sizeName == "A5")
        size = QPageSize(QPageSize::A5);
    else if (o.value("size").isObject()) // { "width": w, "height": h } in inches, for labels
        size = QPageSize(QSizeF(Length(o.value("size").toObject(), "width", 0, report),
                                Length(o.value("size").toObject(), "height", 0, report)),
                         QPageSize::Inch);
    else
        throw LayoutError(report + ": unknown page size \"" + sizeName + "\"");
    // A missing or non-string orientation means portrait; any other text throws.
    const QString orientation = o.value("orientation").toString("portrait");
    if (orientation != "portrait" && orientation != "landscape")
        throw LayoutError(report + ": unknown orientation \"" + orientation + "\"");
    const QJsonObject m = o.value("margins").toObject();
    // Each margin defaults to 0.4; like every other length it is handed to QPageLayout in inches.
    const QMarginsF margins(Length(m, "left", 0.4, report), Length(m, "top", 0.4, report),
                            Length(m, "right", 0.4, report), Length(m, "bottom", 0.4, report));
    return QPageLayout(size, orientation == "portrait" ? QPageLayout::Portrait : QPageLayout::Landscape,
                       margins, QPageLayout::Inch);
}

// The report font starts from ReportLayout's own default and takes overrides. The names list is
// fresh for each report, so names may repeat across reports.
ReportLayout ReadReport(const QString& name, const QJsonObject& o) {
    ReportLayout layout;
    layout.name = name;
    layout.page = ReadPage(o.value("page").toObject(), name);
    layout.font = ReadFont(o.value("font"), layout.font);
    QStringList names;
    layout.items = ReadItems(o.value("items"), name, names);
    return layout;
}

} // namespace

// m_error stays MissingProject on every failure path; only a complete parse sets None. A failed
// read or parse leaves m_reports empty and puts the reason in m_detail.
ReportProject ReportProject::Open(const QString& path) {
    ReportProject project;
    project.m_path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        project.m_detail = path + ": " + file.errorString();
        return project;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Only a parse failure gives a null document. A valid document that is not an object, or that
    // has no "reports" object, yields an open project with no reports.
    if (doc.isNull()) {
        project.m_detail =
            path + ": " + parseError.errorString() + " at " + QString::number(parseError.offset);
        return project;
    }
    const QJsonObject reports = doc.object().value("reports").toObject();
    try {
        // Reports go into a std::map, so ReportNames lists them in key order. One failing report
        // discards every report read before it.
        for (auto it = reports.begin(); it != reports.end(); ++it)
            project.m_reports.emplace(it.key(), ReadReport(it.key(), it.value().toObject()));
    } catch (const LayoutError& e) {
        project.m_reports.clear();
        project.m_detail = path + ": " + QString::fromStdString(e.what());
        return project;
    }
    project.m_error = ReportError::None;
    return project;
}

// Listed in the map's key order.
QStringList ReportProject::ReportNames() const {
    QStringList names;
    for (const auto& [name, layout] : m_reports)
        names << name;
    return names;
}

bool ReportProject::HasReport(const QString& name) const {
    return m_reports.count(name) != 0;
}

// Builds a new Report from the stored layout on each call, so callers can change it without
// touching the project.
std::optional<Report> ReportProject::Select(const QString& name) const {
    const auto it = m_reports.find(name);
    if (it == m_reports.end())
        return std::nullopt;
    return Report(it->second);
}

// The project file is read and parsed again on each call and discarded once the report is
// selected.
SelectedReport OpenReport(const QString& projectPath, const QString& reportName) {
    const ReportProject project = ReportProject::Open(projectPath);
    if (!project.IsOpen())
        return {std::nullopt, project.Error(), project.ErrorDetail()};
    auto report = project.Select(reportName);
    if (!report)
        return {std::nullopt, ReportError::MissingReport, projectPath + ": no report " + reportName};
    return {std::move(report), ReportError::None, {}};
}

// Resolved from the program folder each time it is called.
QString DefaultProjectPath() {
    return QDir(platform::ProgramFolder()).filePath("reports/reports.rav");
}

} // namespace orkal::reports
