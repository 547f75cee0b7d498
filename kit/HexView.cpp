/*
 * Draws a byte buffer as a scrollable hex dump and handles selection, tooltips and the copy
 * action. Vertical scrolling is held as firstRow_, the topmost row shown; the vertical bar's value
 * either equals it or, beyond 2^30 rows of slack, stands for a proportion of it. The selection is
 * anchor_ and cursor_, both kept inside the data while there is any; mouse and keys move cursor_
 * through moveCursorTo, which scrolls it into view. Every x position comes from hexColumnX and
 * charColumnX, built on the character width, line height and offset digit count that updateMetrics
 * measures.
 */
#include "kit/HexView.h"

#include "kit/HexToolTip.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {

// Pixels left of the offset column and right of the character column.
constexpr int margin = 4;
// Beyond this many scroll positions the vertical bar stands for a proportion of the rows.
constexpr qint64 scrollPositions = qint64(1) << 30;
// Differing bytes get red text, and a pale red background while not selected.
const QColor differingText(255, 0, 0);
const QColor differingBackground(255, 228, 228);

// Asks for a fixed-pitch font of that family at an exact pixel size; the style hint lets Qt fall
// back to a monospace face when the family is absent.
QFont fixedFont(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

HexView::HexView(QWidget *parent) : QAbstractScrollArea(parent)
{
    // A later font change reaches changeEvent, which measures again.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Hex view"));
    toolTipFormat_ =
        QStringLiteral("Address: 0x%R%n------ Data -------%nHex:%t%H%nDec:%t%D%nOct:%t%O%nBin:%t%B%nAscii:%t%A");
    toolTipFont_ = fixedFont(QStringLiteral("Fixedsys"), 11);
    copyAction_ = new QAction(tr("Copy Selection"), this);
    copyAction_->setShortcut(QKeySequence::Copy);
    // WidgetShortcut makes Ctrl+C act only while this view has focus, so several views don't
    // compete for it.
    copyAction_->setShortcutContext(Qt::WidgetShortcut);
    addAction(copyAction_);
    // The view only signals; copying the selected bytes is left to its owner.
    connect(copyAction_, &QAction::triggered, this, &HexView::copySelectionRequested);
    // One row per step, because the bar's value is a row number while it is not scaled.
    verticalScrollBar()->setSingleStep(1);
    // Metrics come before the scroll bars, whose ranges depend on line height and character width.
    updateMetrics();
    updateScrollBars();
}

void HexView::setData(const unsigned char *data, qint64 size, const unsigned char *reference, qint64 referenceSize)
{
    // Cleared first because this overload holds nothing; the QByteArray overload refills them
    // after this call.
    heldData_.clear();
    heldReference_.clear();
    // A zero or negative size means no data whatever pointer is passed, so size_ 0 and a null
    // data_ always go together.
    data_ = size > 0 ? data : nullptr;
    size_ = data_ ? size : 0;
    reference_ = referenceSize > 0 ? reference : nullptr;
    referenceSize_ = reference_ ? referenceSize : 0;
    // Selection and scrolling restart at the first byte.
    anchor_ = cursor_ = 0;
    firstRow_ = 0;
    // Measured again because the offset digit count depends on the size.
    updateMetrics();
    updateScrollBars();
    viewport()->update();
}

void HexView::setData(const QByteArray &data, const QByteArray &reference)
{
    // Copied before the call because the pointer overload clears heldData_, which may be the very
    // array passed in; the copies share the bytes and keep them alive.
    const QByteArray keptData = data;
    const QByteArray keptReference = reference;
    setData(reinterpret_cast<const unsigned char *>(keptData.constData()), keptData.size(),
            reinterpret_cast<const unsigned char *>(keptReference.constData()), keptReference.size());
    heldData_ = keptData;
    heldReference_ = keptReference;
}

void HexView::clear()
{
    setData(nullptr, 0);
}

qint64 HexView::selectionFirst() const
{
    // With data, anchor_ and cursor_ are always within range, so the smaller one is the first.
    return size_ > 0 ? qMin(anchor_, cursor_) : -1;
}

qint64 HexView::selectionLast() const
{
    return size_ > 0 ? qMax(anchor_, cursor_) : -1;
}

void HexView::setSelection(qint64 anchor, qint64 current)
{
    // Without data nothing can be selected, so the call is ignored and no signal is sent.
    if (size_ == 0)
        return;
    anchor_ = qBound<qint64>(0, anchor, size_ - 1);
    cursor_ = qBound<qint64>(0, current, size_ - 1);
    viewport()->update();
    // Emitted on every call, even when the range is unchanged.
    emit selectionChanged(selectionFirst(), selectionLast());
}

bool HexView::differs(qint64 offset) const
{
    if (!reference_ || offset < 0 || offset >= size_)
        return false;
    // Bytes past the reference's end count as differing, e.g. 10 bytes of data against an 8-byte
    // reference mark offsets 8 and 9.
    return offset >= referenceSize_ || reference_[offset] != data_[offset];
}

QColor HexView::byteTextColor(qint64 offset) const
{
    // Red text wins over the selection's text color, so a difference stays visible when selected.
    if (differs(offset))
        return differingText;
    const bool selected = offset >= selectionFirst() && offset <= selectionLast();
    return palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
}

QColor HexView::byteBackground(qint64 offset) const
{
    // Here the selection background wins over the difference background.
    if (offset >= selectionFirst() && offset <= selectionLast())
        return palette().color(QPalette::Highlight);
    return differs(offset) ? differingBackground : palette().color(QPalette::Base);
}

void HexView::setUnprintableChar(QChar c)
{
    unprintable_ = c;
    viewport()->update();
}

QString HexView::toolTipText(qint64 offset) const
{
    if (offset < 0 || offset >= size_)
        return {};
    return hexToolTipText(toolTipFormat_, offset, offsetDigits(), byteAt(offset), unprintable_);
}

qint64 HexView::rowCount() const
{
    // Rounds up so a partial last row counts, e.g. 33 bytes give 3 rows and 0 bytes give 0.
    return (size_ + bytesPerRow - 1) / bytesPerRow;
}

int HexView::visibleRowCount() const
{
    // At least 1, so paging and the scroll range still work in a viewport shorter than one line.
    return qMax(1, viewport()->height() / lineHeight());
}

void HexView::updateMetrics()
{
    // At least 8 hex digits, one more for each further nibble the last offset needs, e.g. a last
    // offset of 0x100000000 gives 9.
    int digits = 8;
    for (qint64 last = size_ > 0 ? size_ - 1 : 0; (last >> (4 * digits)) != 0;)
        ++digits;
    const QFontMetrics metrics = fontMetrics();
    // The width of '0' stands for every character of the fixed-pitch font; both measures are at
    // least 1, so no layout step divides by zero.
    const int charWidth = qMax(1, metrics.horizontalAdvance(u'0'));
    const int lineHeight = qMax(1, metrics.height());
    const bool resized = digits != offsetDigits_ || charWidth != charWidth_ || lineHeight != lineHeight_;
    offsetDigits_ = digits;
    charWidth_ = charWidth;
    lineHeight_ = lineHeight;
    ascent_ = metrics.ascent();
    // Geometry is announced only when a measure changed, since the size hints derive from these.
    if (resized)
        updateGeometry();
}

// Two digits and a blank per byte, with one more blank between the two halves of a row.
int HexView::hexColumnX(int column) const
{
    // The offset digits and two blanks come before the first byte.
    const int start = margin + (offsetDigits() + 2) * charWidth();
    // E.g. column 8 starts 8 * 3 + 1 = 25 cells after the first byte, the extra cell being the gap
    // between halves.
    return start + (column * 3 + (column >= bytesPerRow / 2 ? 1 : 0)) * charWidth();
}

int HexView::charColumnX(int column) const
{
    // Four cells past the last byte's start: its two digits and two blanks.
    return hexColumnX(bytesPerRow - 1) + 4 * charWidth() + column * charWidth();
}

int HexView::contentWidth() const
{
    // charColumnX(bytesPerRow) is the x just past the sixteenth character.
    return charColumnX(bytesPerRow) + margin;
}

QRect HexView::byteRect(qint64 offset) const
{
    const qint64 row = offset / bytesPerRow;
    const int column = int(offset % bytesPerRow);
    const int x = hexColumnX(column) - horizontalScrollBar()->value();
    const qint64 y = (row - firstRow_) * lineHeight();
    // y is clamped to between one line above the viewport and its bottom, so far-off rows don't
    // overflow an int; the rect is exact only while the row is on screen.
    return QRect(x, int(std::clamp<qint64>(y, -lineHeight(), viewport()->height())), 2 * charWidth(), lineHeight());
}

// The byte under the position, or the nearest one in that row's direction; −1 without data.
qint64 HexView::nearestOffset(const QPoint &position) const
{
    if (size_ == 0)
        return -1;
    // Positions above the view count as the first visible row, and rows past the data's end as the
    // last row.
    const qint64 row = qBound<qint64>(0, firstRow_ + qMax(0, position.y()) / lineHeight(), rowCount() - 1);
    const int x = position.x() + horizontalScrollBar()->value();
    int column = bytesPerRow - 1;
    if (x >= charColumnX(0)) {
        column = qMin(bytesPerRow - 1, (x - charColumnX(0)) / charWidth());
    } else {
        for (int c = 0; c < bytesPerRow; ++c) {
            // Each hex cell owns its two digits and the blank after them, so a click left of the
            // first cell picks column 0 and one in the gap before the characters keeps column 15.
            if (x < hexColumnX(c) + 3 * charWidth()) {
                column = c;
                break;
            }
        }
    }
    // Clamped because the last row may be short: a click past its end picks the last byte.
    return qMin(size_ - 1, row * bytesPerRow + column);
}

qint64 HexView::offsetAt(const QPoint &position) const
{
    if (size_ == 0 || !viewport()->rect().contains(position))
        return -1;
    const qint64 row = firstRow_ + position.y() / lineHeight();
    const int x = position.x() + horizontalScrollBar()->value();
    // Unlike nearestOffset, only exact hits count here: a hex cell's two digits or one character's
    // cell, while blanks give −1.
    int column = -1;
    for (int c = 0; c < bytesPerRow && column < 0; ++c) {
        if ((x >= hexColumnX(c) && x < hexColumnX(c) + 2 * charWidth())
            || (x >= charColumnX(c) && x < charColumnX(c) + charWidth()))
            column = c;
    }
    if (column < 0 || row >= rowCount())
        return -1;
    const qint64 offset = row * bytesPerRow + column;
    return offset < size_ ? offset : -1;
}

void HexView::setFirstRow(qint64 row)
{
    // The last page may start no later than one page before the end, e.g. 100 rows with 20 visible
    // allow first rows 0 to 80.
    const qint64 maxFirst = qMax<qint64>(0, rowCount() - visibleRowCount());
    firstRow_ = qBound<qint64>(0, row, maxFirst);
    QScrollBar *bar = verticalScrollBar();
    // Keeps scrollContentsBy from converting the bar's value back into firstRow_, which would lose
    // precision when the bar is scaled.
    settingScrollBar_ = true;
    if (maxFirst <= scrollPositions)
        bar->setValue(int(firstRow_));
    else
        bar->setValue(int(static_cast<long double>(firstRow_) * scrollPositions / maxFirst));
    settingScrollBar_ = false;
    viewport()->update();
}

void HexView::updateScrollBars()
{
    const qint64 maxFirst = qMax<qint64>(0, rowCount() - visibleRowCount());
    QScrollBar *vertical = verticalScrollBar();
    settingScrollBar_ = true;
    // Both range and page step are capped at 2^30 positions so they fit an int.
    vertical->setRange(0, int(qMin(maxFirst, scrollPositions)));
    vertical->setPageStep(int(qMin<qint64>(visibleRowCount(), scrollPositions)));
    settingScrollBar_ = false;
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setRange(0, qMax(0, contentWidth() - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(charWidth());
    // Applied again so firstRow_ is clamped to the new range and the bar's value matches it.
    setFirstRow(firstRow_);
}

void HexView::scrollContentsBy(int, int)
{
    // Only scrolling by the user lands here with the flag clear, e.g. with maxFirst 2^31 a bar
    // value of 2^29 maps to row 2^30; dx and dy go unused because painting reads both bars itself.
    if (!settingScrollBar_) {
        const qint64 maxFirst = qMax<qint64>(0, rowCount() - visibleRowCount());
        const int value = verticalScrollBar()->value();
        firstRow_ =
            maxFirst <= scrollPositions ? value : qint64(static_cast<long double>(value) * maxFirst / scrollPositions);
    }
    viewport()->update();
}

void HexView::scrollToOffset(qint64 offset)
{
    if (size_ == 0)
        return;
    // Scrolls the least: a row above the view comes to the top, one below to the bottom, and a
    // shown row leaves the view as it is.
    const qint64 row = qBound<qint64>(0, offset, size_ - 1) / bytesPerRow;
    if (row < firstRow_)
        setFirstRow(row);
    else if (row >= firstRow_ + visibleRowCount())
        setFirstRow(row - visibleRowCount() + 1);
}

QSize HexView::minimumSizeHint() const
{
    // The content, the frame on both sides and a vertical bar.
    const int width = contentWidth() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    return QSize(width, 4 * lineHeight() + 2 * frameWidth());
}

QSize HexView::sizeHint() const
{
    return QSize(minimumSizeHint().width(), 16 * lineHeight() + 2 * frameWidth());
}

void HexView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport size changes the visible rows and width, and so both scroll ranges.
    updateScrollBars();
}

void HexView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // Only a font change alters the measures.
    if (event->type() == QEvent::FontChange) {
        updateMetrics();
        updateScrollBars();
    }
}

void HexView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    painter.setFont(font());
    // One shift of the painter applies horizontal scrolling to everything drawn.
    painter.translate(-horizontalScrollBar()->value(), 0);
    // One extra row covers a partly shown line at the bottom.
    const int rows = viewport()->height() / lineHeight() + 1;
    for (int i = 0; i < rows && firstRow_ + i < rowCount(); ++i)
        paintRow(painter, firstRow_ + i, i * lineHeight());
}

// Plain bytes are drawn as one string per column; only selected or differing bytes one by one.
void HexView::paintRow(QPainter &painter, qint64 row, int y)
{
    const qint64 start = row * bytesPerRow;
    // The last row may hold fewer than sixteen bytes.
    const int count = int(qMin<qint64>(bytesPerRow, size_ - start));
    const int baseline = y + ascent_;
    const QColor plain = palette().color(QPalette::Text);

    painter.setPen(palette().color(QPalette::PlaceholderText));
    // Offsets are drawn in the placeholder color, set apart from the bytes.
    painter.drawText(margin, baseline, QString::number(start, 16).toUpper().rightJustified(offsetDigits(), u'0'));

    // Long enough for every cell index from the first byte's digits through the last byte's; each
    // index is one character cell.
    QString hexLine(hexColumnX(bytesPerRow - 1) / charWidth() + 3, u' ');
    QString charLine(bytesPerRow, u' ');
    const int hexStart = hexColumnX(0);
    for (int c = 0; c < count; ++c) {
        const qint64 offset = start + c;
        const unsigned char byte = byteAt(offset);
        const QString digits = QString::number(byte, 16).toUpper().rightJustified(2, u'0');
        const QChar shown = hexDisplayChar(byte, unprintable_);
        const QColor background = byteBackground(offset);
        const QColor text = byteTextColor(offset);
        // Plain bytes go into the two strings, drawn in two calls at the end, e.g. column 9 lands
        // at index 9 * 3 + 1 = 28.
        if (background == palette().color(QPalette::Base) && text == plain) {
            const int at = (hexColumnX(c) - hexStart) / charWidth();
            hexLine[at] = digits[0];
            hexLine[at + 1] = digits[1];
            charLine[c] = shown;
            continue;
        }
        // The fill also covers the blank after the digits so a selected run looks unbroken, except
        // after the eighth and the last byte, where the fill stops at the digits.
        const int cellWidth = c + 1 < bytesPerRow && c != bytesPerRow / 2 - 1 ? 3 * charWidth() : 2 * charWidth();
        painter.fillRect(QRect(hexColumnX(c), y, cellWidth, lineHeight()), background);
        painter.fillRect(QRect(charColumnX(c), y, charWidth(), lineHeight()), background);
        painter.setPen(text);
        painter.drawText(hexColumnX(c), baseline, digits);
        painter.drawText(charColumnX(c), baseline, QString(shown));
    }
    // Drawn after the marked bytes; the strings hold blanks at those cells, which draw no ink over
    // them.
    painter.setPen(plain);
    painter.drawText(hexStart, baseline, hexLine);
    painter.drawText(charColumnX(0), baseline, charLine);
}

void HexView::moveCursorTo(qint64 offset, bool extend)
{
    if (size_ == 0)
        return;
    // Clamped, so keys that step past either end stop at the first or last byte.
    cursor_ = qBound<qint64>(0, offset, size_ - 1);
    // Without extend the selection collapses to the cursor.
    if (!extend)
        anchor_ = cursor_;
    scrollToOffset(cursor_);
    viewport()->update();
}

void HexView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || size_ == 0) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const qint64 offset = nearestOffset(event->position().toPoint());
    selecting_ = true;
    // Shift with a click extends from the existing anchor instead of starting anew.
    moveCursorTo(offset, event->modifiers().testFlag(Qt::ShiftModifier));
}

void HexView::mouseMoveEvent(QMouseEvent *event)
{
    if (!selecting_)
        return;
    const QPoint position = event->position().toPoint();
    // Dragging above or below the view scrolls one row at a time.
    if (position.y() < 0)
        setFirstRow(firstRow_ - 1);
    else if (position.y() >= viewport()->height())
        setFirstRow(firstRow_ + 1);
    // The position is pulled inside vertically so the cursor follows the edge row; x may stay
    // outside, and nearestOffset picks that row's nearest column.
    const QPoint inside(position.x(), qBound(0, position.y(), viewport()->height() - 1));
    moveCursorTo(nearestOffset(inside), true);
}

void HexView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !selecting_)
        return;
    selecting_ = false;
    // Press and drag only repaint; the range is announced once, on release.
    emit selectionChanged(selectionFirst(), selectionLast());
}

void HexView::keyPressEvent(QKeyEvent *event)
{
    if (size_ == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool wholeData = event->modifiers().testFlag(Qt::ControlModifier);
    // A page is the visible rows times sixteen bytes.
    const qint64 page = qint64(visibleRowCount()) * bytesPerRow;
    qint64 target = cursor_;
    switch (event->key()) {
    case Qt::Key_Left: target -= 1; break;
    case Qt::Key_Right: target += 1; break;
    case Qt::Key_Up: target -= bytesPerRow; break;
    case Qt::Key_Down: target += bytesPerRow; break;
    case Qt::Key_PageUp: target -= page; break;
    case Qt::Key_PageDown: target += page; break;
    // Home and End go to the row's first and last byte, or with Ctrl to the data's; End on a short
    // last row is clamped by moveCursorTo.
    case Qt::Key_Home: target = wholeData ? 0 : cursor_ - cursor_ % bytesPerRow; break;
    case Qt::Key_End: target = wholeData ? size_ - 1 : cursor_ - cursor_ % bytesPerRow + bytesPerRow - 1; break;
    // Other keys go to the scroll area rather than being swallowed.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    moveCursorTo(target, extend);
    // Emitted even when the cursor could not move.
    emit selectionChanged(selectionFirst(), selectionLast());
}

void HexView::contextMenuEvent(QContextMenuEvent *event)
{
    emit contextMenuOpening();
    // The menu lives on the stack; exec blocks until it closes.
    QMenu menu(tr("Content"), this);
    menu.addAction(copyAction_);
    menu.exec(event->globalPos());
}

bool HexView::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    // offsetAt gives −1 off any byte, and toolTipText turns that into an empty string.
    const QString text = toolTipText(offsetAt(help->pos()));
    if (text.isEmpty()) {
        // Hides a tooltip still shown for another byte when the pointer moves off the bytes.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Rich text carries the tooltip's own fixed-pitch font without changing every other tooltip.
    const QString html = QStringLiteral("<pre style=\"font-family:'%1',monospace; font-size:%2px\">%3</pre>")
                             .arg(toolTipFont_.family())
                             .arg(toolTipFont_.pixelSize() > 0 ? toolTipFont_.pixelSize() : 11)
                             .arg(text.toHtmlEscaped());
    // The text is escaped before this, so a '<' or '&' byte shows as itself rather than as markup.
    QToolTip::showText(help->globalPos(), html, viewport());
    return true;
}
