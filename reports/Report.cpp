/*
 * Lays out and draws a report in two stages. PageBuilder walks the layout tree and the data rows
 * and produces, for each page, a list of PageOps measured in inches. Render converts those to
 * device pixels, paints them, and fills in the page placeholders. Top-level items that are not
 * regions go on the first page, and everyPage items go on each new page as well. Regions flow
 * their bands downward and start a new page when a band or row would pass the bottom limit. Report
 * finds items and bands by case-insensitive name through a recursive visit and edits the layout in
 * place. PageCount lays out on an in-memory PDF writer at the resolution ExportPdf uses.
 */
#include "reports/Report.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <functional>

namespace orkal::reports {
namespace {

// The same padding is used when rows are measured and when they are emitted, so the height a row
// is measured to equals the height it is drawn with.
constexpr qreal kCellPadX = 0.04; // inches between a cell's frame and its text
constexpr qreal kCellPadY = 0.02;
// Resolution of the PDF files and of the page count: what the pages are measured on.
constexpr int kPdfResolution = 1200;

// Left, and any value not listed, yields AlignLeft; VAlignFlags falls back to AlignTop the same
// way.
int AlignFlags(Align a) {
    switch (a) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

int VAlignFlags(VAlign a) {
    switch (a) {
    case VAlign::Center:
        return Qt::AlignVCenter;
    case VAlign::Bottom:
        return Qt::AlignBottom;
    case VAlign::Top:
        break;
    }
    return Qt::AlignTop;
}

// Family and size each fall back to the base; the size falls back to 10 when both are 0. Bold and
// italic are OR-ed, so a bold base cannot be turned off by an item. Example: wanted {"",0,false},
// base {"Times New Roman",10,true} gives Times New Roman 10 bold.
QFont MakeFont(const FontStyle& wanted, const FontStyle& base) {
    QFont font(wanted.family.isEmpty() ? base.family : wanted.family);
    font.setPointSizeF(wanted.pointSize > 0 ? wanted.pointSize : (base.pointSize > 0 ? base.pointSize : 10));
    font.setBold(wanted.bold || base.bold);
    font.setItalic(wanted.italic || base.italic);
    return font;
}

// Data columns are matched without regard to case; -1 when there is none (or no field).
int ColumnIndex(const QStringList& columns, const QString& field) {
    // An empty field yields -1, which FlowData turns into an empty cell.
    if (field.isEmpty())
        return -1;
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// Visits every item, inside sections and footer bands too.
template <typename Node, typename Visit> bool VisitItems(std::vector<Node>& items, const Visit& visit) {
    // The visit is depth-first and pre-order: the item itself, then its section children, then its
    // bands' items. A true result from visit stops the walk at once and is passed up through every
    // level.
    for (auto& item : items) {
        if (visit(item))
            return true;
        if (VisitItems(item.items, visit))
            return true;
        for (auto& band : item.bands)
            if (VisitItems(band.items, visit))
                return true;
    }
    return false;
}

// Lays the report out page by page; measures texts on the given device.
class PageBuilder {
public:
    // The paper and margins are read once, in inches; the metrics device is used only to measure
    // fonts, not to size the page.
    PageBuilder(const ReportLayout& layout, const ReportData& data, const QPaintDevice& metrics)
        : m_layout(layout), m_data(data), m_metrics(metrics),
          m_paper(layout.page.fullRect(QPageLayout::Inch)),
          m_margins(layout.page.margins(QPageLayout::Inch)) {}

    // The first page gets every visible top-level item that is not a region, whether or not it is
    // marked everyPage.
    std::vector<LaidOutPage> Build() {
        m_pages.emplace_back();
        for (const ItemNode& item : m_layout.items)
            if (item.kind != ItemNode::Kind::Region)
                Emit(item, {}, m_pages.back());
        // m_y starts at 0, so the first region begins at its own top; Flow raises m_y to that top.
        m_y = 0;
        for (const ItemNode& region : m_layout.items)
            if (region.kind == ItemNode::Kind::Region && region.visible)
                Flow(region);
        return std::move(m_pages);
    }

private:
    qreal TopOfPage() const { return m_margins.top(); }
    qreal BottomOfPage() const { return m_paper.height() - m_margins.bottom(); }

    // Later pages run from the top margin to the bottom margin; a region's own box no longer
    // limits them.
    void NewPage() {
        m_pages.emplace_back();
        for (const ItemNode& item : m_layout.items)
            if (item.everyPage && item.kind != ItemNode::Kind::Region)
                Emit(item, {}, m_pages.back());
        m_y = TopOfPage();
        m_bottom = BottomOfPage();
    }

    // A hidden item is skipped together with all its children. Section children are offset by the
    // section's top-left corner. Regions emit nothing here because they are flowed separately.
    void Emit(const ItemNode& item, QPointF origin, LaidOutPage& page) const {
        if (!item.visible)
            return;
        const QRectF rect = item.box.translated(origin);
        switch (item.kind) {
        case ItemNode::Kind::Text: {
            const TextItem& t = item.text;
            PageOp op;
            // A framed text keeps clear of its frame, as a cell does.
            op.rect = t.border ? rect.adjusted(kCellPadX, 0, -kCellPadX, 0) : rect;
            op.text = t.text;
            op.font = MakeFont(t.font, m_layout.font);
            op.flags = AlignFlags(t.align) | VAlignFlags(t.valign) | (t.wrap ? Qt::TextWordWrap : 0);
            page.ops.push_back(op);
            // The frame takes the full box while the text was inset above, so text never touches
            // the frame.
            if (t.border)
                page.ops.push_back({PageOp::Kind::Frame, rect, {}, {}, 0, 0.5});
            break;
        }
        case ItemNode::Kind::Line:
            // A line is drawn as the diagonal of its box, so a horizontal line is a box of zero
            // height.
            page.ops.push_back({PageOp::Kind::Line, rect, {}, {}, 0, item.line.penPoints});
            break;
        case ItemNode::Kind::Section:
            for (const ItemNode& child : item.items)
                Emit(child, rect.topLeft(), page);
            break;
        case ItemNode::Kind::Region:
            break;
        }
    }

    // Height in inches a text needs in a width, with the flags it is drawn with.
    qreal TextHeight(const QFont& font, qreal width, int flags, const QString& text) const {
        // Text is measured on the target device so that wrapping matches the drawing. The width is
        // converted to pixels, and the very tall box leaves the height unbounded. Example: 1 inch
        // at 1200 dpi is 1200 px, and a result 240 px tall is 0.2 inch. An empty text is measured
        // as a space, so it still takes one line.
        const QFontMetricsF fm(font, &m_metrics);
        const qreal dpiX = m_metrics.logicalDpiX();
        const qreal dpiY = m_metrics.logicalDpiY();
        const QRectF bounds = fm.boundingRect(QRectF(0, 0, width * dpiX, 1e9), flags,
                                              text.isEmpty() ? QStringLiteral(" ") : text);
        return bounds.height() / dpiY;
    }

    void Flow(const ItemNode& region) {
        // Only on the first page does the region's box set the start and the limit; a negative
        // height means the page bottom. Once a page break has happened, later regions continue
        // from the current m_y with NewPage's limit.
        if (m_pages.size() == 1) {
            m_y = std::max(m_y, region.box.top());
            m_bottom = region.box.height() < 0 ? BottomOfPage() : region.box.bottom();
        }
        for (const Band& band : region.bands) {
            if (!band.visible)
                continue;
            if (band.kind == Band::Kind::Data)
                FlowData(region, band);
            else
                FlowFooter(region, band);
        }
    }

    // A footer is never split: when it does not fit, the whole band moves to a new page. Its items
    // are offset from the region's left edge and the current y.
    void FlowFooter(const ItemNode& region, const Band& band) {
        if (m_y + band.height > m_bottom)
            NewPage();
        for (const ItemNode& item : band.items)
            Emit(item, QPointF(region.box.left(), m_y), m_pages.back());
        m_y += band.height;
    }

    struct Cells {
        std::vector<QString> texts;
        std::vector<QFont> fonts;
        qreal height = 0;
    };

    // texts must hold one entry per column. The height is the largest of minHeight and each cell's
    // text height plus padding, and header cells always wrap. Example: width 1.0 leaves 0.92 inch
    // for text; a 0.3-inch text gives 0.34, which beats a rowHeight of 0.22.
    Cells MeasureRow(const Band& band, std::vector<QString> texts, const QFont& font, qreal minHeight,
                     bool header) const {
        Cells cells;
        cells.height = minHeight;
        for (size_t i = 0; i < band.columns.size(); ++i) {
            const BandColumn& c = band.columns[i];
            const bool wrap = header || c.wrap;
            const qreal h = TextHeight(font, c.width - 2 * kCellPadX, wrap ? Qt::TextWordWrap : 0, texts[i]) +
                            2 * kCellPadY;
            cells.height = std::max(cells.height, h);
        }
        cells.texts = std::move(texts);
        return cells;
    }

    // Columns are placed left to right from the region's left edge. Each cell gets a frame and its
    // text inset by the padding. Header text is centred horizontally, and every cell is centred
    // vertically. After the row, m_y advances by its height.
    void EmitRow(const ItemNode& region, const Band& band, const Cells& cells, const QFont& font,
                 bool header) {
        qreal x = region.box.left();
        for (size_t i = 0; i < band.columns.size(); ++i) {
            const BandColumn& c = band.columns[i];
            const QRectF cell(x, m_y, c.width, cells.height);
            m_pages.back().ops.push_back({PageOp::Kind::Frame, cell, {}, {}, 0, 0.5});
            PageOp op;
            op.rect = cell.adjusted(kCellPadX, kCellPadY, -kCellPadX, -kCellPadY);
            op.text = cells.texts[i];
            op.font = font;
            op.flags = (header ? Qt::AlignHCenter : AlignFlags(c.align)) | Qt::AlignVCenter |
                       ((header || c.wrap) ? Qt::TextWordWrap : 0);
            m_pages.back().ops.push_back(op);
            x += c.width;
        }
        m_y += cells.height;
    }

    // Field indexes and the header measurement are computed once per band and reused for the
    // header row repeated on every page.
    void FlowData(const ItemNode& region, const Band& band) {
        const QFont cellFont = MakeFont(band.font, m_layout.font);
        const QFont headerFont = MakeFont(band.headerFont, m_layout.font);
        std::vector<QString> titles;
        std::vector<int> fields;
        for (const BandColumn& c : band.columns) {
            titles.push_back(c.title);
            fields.push_back(ColumnIndex(m_data.columns, c.field));
        }
        const Cells header = MeasureRow(band, titles, headerFont, band.headerHeight, true);
        // The header starts a new page unless it fits together with at least one minimal row, so
        // it is never left alone at the bottom.
        if (m_y + header.height + band.rowHeight > m_bottom)
            NewPage();
        EmitRow(region, band, header, headerFont, true);
        bool rowsOnPage = false;
        for (const QStringList& row : m_data.rows) {
            std::vector<QString> texts;
            for (int f : fields)
                texts.push_back(f >= 0 && f < row.size() ? row[f] : QString());
            const Cells cells = MeasureRow(band, std::move(texts), cellFont, band.rowHeight, false);
            // A row taller than a whole page still gets one page of its own rather than none.
            if (rowsOnPage && m_y + cells.height > m_bottom) {
                // The header row is repeated at the top of each continuation page, before the row
                // that did not fit.
                NewPage();
                EmitRow(region, band, header, headerFont, true);
                rowsOnPage = false;
            }
            EmitRow(region, band, cells, cellFont, false);
            rowsOnPage = true;
        }
    }

    // These are references: the layout, the data and the device must outlive the builder, which
    // lives only for one LayOut call.
    const ReportLayout& m_layout;
    const ReportData& m_data;
    const QPaintDevice& m_metrics;
    const QRectF m_paper;
    const QMarginsF m_margins;
    std::vector<LaidOutPage> m_pages;
    // m_y is the current top for the next band or row, in inches from the paper's corner; m_bottom
    // is the limit it must not pass.
    qreal m_y = 0;
    qreal m_bottom = 0;
};

} // namespace

Report::Report(ReportLayout layout) : m_layout(std::move(layout)) {}

// The name is matched case-insensitively, and the first match in visit order wins. The pointer
// points into m_layout.items and is valid only until those vectors change.
ItemNode* Report::Find(const QString& name) {
    ItemNode* found = nullptr;
    VisitItems(m_layout.items, [&](ItemNode& item) {
        if (item.name.compare(name, Qt::CaseInsensitive) != 0)
            return false;
        found = &item;
        return true;
    });
    return found;
}

const ItemNode* Report::Find(const QString& name) const {
    return const_cast<Report*>(this)->Find(name);
}

// Within one item the loop does not stop, so the last matching band of that item wins; across
// items, the first item that has a match stops the visit.
Band* Report::FindBand(const QString& name) {
    Band* found = nullptr;
    VisitItems(m_layout.items, [&](ItemNode& item) {
        for (Band& band : item.bands)
            if (band.name.compare(name, Qt::CaseInsensitive) == 0)
                found = &band;
        return found != nullptr;
    });
    return found;
}

bool Report::HasItem(const QString& name) const {
    // Items are looked for before bands, so a band named like an item is never reached here.
    return Find(name) || const_cast<Report*>(this)->FindBand(name);
}

bool Report::SetText(const QString& item, const QString& text) {
    ItemNode* node = Find(item);
    if (!node || node->kind != ItemNode::Kind::Text)
        return false;
    node->text.text = text;
    return true;
}

QString Report::Text(const QString& item) const {
    const ItemNode* node = Find(item);
    return node && node->kind == ItemNode::Kind::Text ? node->text.text : QString();
}

// The family is written into every node's text font, including nodes that are not texts, into both
// fonts of every band, and into the layout default that MakeFont falls back to.
void Report::SetFont(const QString& family) {
    m_layout.font.family = family;
    VisitItems(m_layout.items, [&](ItemNode& item) {
        item.text.font.family = family;
        for (Band& band : item.bands) {
            band.font.family = family;
            band.headerFont.family = family;
        }
        return false;
    });
}

// A size of 0 or below is refused because 0 means the default in MakeFont, so it cannot set a
// size.
bool Report::SetFontSize(const QString& item, qreal pointSize) {
    ItemNode* node = Find(item);
    if (!node || node->kind != ItemNode::Kind::Text || pointSize <= 0)
        return false;
    node->text.font.pointSize = pointSize;
    return true;
}

bool Report::MoveTop(const QString& item, qreal top) {
    ItemNode* node = Find(item);
    if (!node)
        return false;
    // moveTop keeps the box's height and left edge.
    node->box.moveTop(top);
    return true;
}

// As in HasItem, an item takes precedence over a band of the same name.
bool Report::Hide(const QString& item) {
    if (ItemNode* node = Find(item)) {
        node->visible = false;
        return true;
    }
    if (Band* band = FindBand(item)) {
        band->visible = false;
        return true;
    }
    return false;
}

bool Report::IsVisible(const QString& item) const {
    if (const ItemNode* node = Find(item))
        return node->visible;
    const Band* band = const_cast<Report*>(this)->FindBand(item);
    return band && band->visible;
}

void Report::SetData(ReportData data) {
    m_data = std::move(data);
}

// A fresh PageBuilder runs on every call; nothing from an earlier layout is kept.
std::vector<LaidOutPage> Report::LayOut(const QPaintDevice& metrics) const {
    return PageBuilder(m_layout, m_data, metrics).Build();
}

// The PDF writer only writes to memory and exists to measure fonts at the same resolution
// ExportPdf uses, so the count matches the exported file.
int Report::PageCount() const {
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter metrics(&sink);
    metrics.setResolution(kPdfResolution);
    return static_cast<int>(LayOut(metrics).size());
}

bool Report::Render(QPagedPaintDevice& device) const {
    // Items are placed from the paper's corner: the device's own margins are taken back below.
    device.setPageLayout(QPageLayout(m_layout.page.pageSize(), m_layout.page.orientation(), QMarginsF()));
    QPainter painter;
    // When painting cannot begin, nothing is laid out or drawn.
    if (!painter.begin(&device))
        return false;
    const std::vector<LaidOutPage> pages = LayOut(device);
    const qreal dpiX = device.logicalDpiX();
    const qreal dpiY = device.logicalDpiY();
    // The origin is the top-left of the paint rectangle in device pixels. It is subtracted so that
    // inch coordinates, which run from the paper's corner, land on the right spot.
    const QPointF origin = device.pageLayout().paintRectPixels(device.logicalDpiX()).topLeft();
    // Example: at 1200 dpi with a zero origin, a box left of 0.5 inch lands at 600 px.
    const auto toDevice = [&](const QRectF& r) {
        return QRectF(r.left() * dpiX - origin.x(), r.top() * dpiY - origin.y(), r.width() * dpiX,
                      r.height() * dpiY);
    };
    const QString pageCount = QString::number(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        // The first page is already open once painting begins, so a new page is started only
        // before each later page.
        if (i > 0)
            device.newPage();
        const QString pageNumber = QString::number(i + 1);
        for (const PageOp& op : pages[i].ops) {
            const QRectF r = toDevice(op.rect);
            switch (op.kind) {
            case PageOp::Kind::Text: {
                QString text = op.text;
                // Placeholders are replaced at draw time, so an everyPage text "{page} / {pages}"
                // reads "2 / 3" on the second of three pages.
                text.replace(QLatin1String("{page}"), pageNumber)
                    .replace(QLatin1String("{pages}"), pageCount);
                painter.setFont(op.font);
                painter.setPen(Qt::black);
                painter.drawText(r, op.flags, text);
                break;
            }
            case PageOp::Kind::Line:
            case PageOp::Kind::Frame: {
                QPen pen(Qt::black);
                // Points become device pixels: 0.5 pt at 1200 dpi is 0.5 × 1200 / 72, about 8.33
                // px.
                pen.setWidthF(op.penPoints * dpiX / 72.0);
                painter.setPen(pen);
                // No brush, so a frame drawn after its text never covers it.
                painter.setBrush(Qt::NoBrush);
                if (op.kind == PageOp::Kind::Line)
                    painter.drawLine(r.topLeft(), r.bottomRight());
                else
                    painter.drawRect(r);
                break;
            }
            }
        }
    }
    // The result of ending the painter is returned, so a failure while finishing the output is
    // reported too.
    return painter.end();
}

bool Report::ExportPdf(const QString& path, QString* error) const {
    QPdfWriter writer(path);
    writer.setResolution(kPdfResolution);
    writer.setTitle(m_layout.name);
    writer.setCreator(QStringLiteral("orkal"));
    if (!Render(writer)) {
        // The reason is written only when a pointer was given; the result alone still tells
        // failure.
        if (error)
            *error = path + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace orkal::reports
