/*
 * An interactive editor for a report template. DesignerCanvas stacks the template's bands from top
 * to bottom, each under a caption strip on a grey backdrop, and lets the mouse and arrow keys
 * select, move and resize elements or drag a band's bottom edge. DesignerWindow wraps the canvas
 * with menus, a tool bar, a stacked property panel and a status line. Both edit the window's own
 * copy m_t through the pointer the canvas holds. The canvas emits selectionChanged and
 * geometryEdited; the window answers by refilling the panel from m_t in loadProperties, and
 * applyProperties writes panel edits back, with m_loading stopping the refill from feeding back.
 * The template stores millimetres, the screen uses pixels, and m_k converts between them.
 */
#include "report/DesignerWindow.h"
#include "db/DataSet.h"
#include "report/Render.h"
#include "report/Report.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace sd::report {

namespace {

constexpr int kPad = 12;       // grey border around the paper
constexpr int kCaption = 18;   // band caption strip
constexpr double kHandle = 6;  // handle size in pixels

// Rounds to 0.1 mm, for example 12.34 gives 123.4, which rounds to 123 and so 12.3; 7.06 gives
// 70.6, then 71, then 7.1.
double snap(double mm) { return std::round(mm * 10.0) / 10.0; }

// The spin box's value, or the stored one when the box still shows it rounded: looking at a
// property must not change it.
double fromSpin(const QDoubleSpinBox *box, double stored)
{
    // With one decimal and a stored value of 12.34, the box shows 12.3. The difference is under
    // 0.05, so 12.34 is kept. If 12.5 was typed, it differs by 0.2 and 12.5 is used. Without this,
    // reloading and reapplying would cut the stored precision to what the box shows.
    const double scale = std::pow(10.0, box->decimals());
    return std::abs(box->value() - std::round(stored * scale) / scale) < 0.5 / scale ? stored : box->value();
}

QString systemCaption(SystemValue v)
{
    switch (v) {
    case SystemValue::PageSetDesc: return QStringLiteral("第 N 页 共 M 页");
    case SystemValue::PageNumber: return QStringLiteral("页码");
    case SystemValue::PageCount: return QStringLiteral("总页数");
    case SystemValue::PrintDate: return QStringLiteral("打印日期");
    case SystemValue::PrintDateTime: return QStringLiteral("打印时间");
    }
    return {};
}

QString kindCaption(ElementKind k)
{
    switch (k) {
    case ElementKind::Label: return QStringLiteral("标签");
    case ElementKind::Field: return QStringLiteral("数据字段");
    case ElementKind::System: return QStringLiteral("系统变量");
    case ElementKind::Line: return QStringLiteral("线条");
    case ElementKind::Box: return QStringLiteral("方框");
    }
    return {};
}

// What the canvas writes inside an element.
QString shownText(const Element &e)
{
    // A field shows its aggregate word before its bracketed name, so a Sum over a field reads as
    // 合计 followed by [field]. Lines and boxes show no text.
    switch (e.kind) {
    case ElementKind::Label: return e.text;
    case ElementKind::Field:
        return (e.aggregate == Aggregate::Sum ? QStringLiteral("合计") : e.aggregate == Aggregate::Count ? QStringLiteral("计数") : QString())
               + QLatin1Char('[') + e.field + QLatin1Char(']');
    case ElementKind::System: return QLatin1Char('<') + systemCaption(e.system) + QLatin1Char('>');
    default: return {};
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Canvas

DesignerCanvas::DesignerCanvas(Template *t, QWidget *parent) : QWidget(parent), m_t(t)
{
    setObjectName(QStringLiteral("designCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Pixels per millimetre: 96 / 25.4 is about 3.78 at 96 pixels per inch, times 1.25, which
    // gives about 4.72. Every conversion on the canvas multiplies or divides by this.
    m_k = 1.25 * 96 / 25.4;
    relayout();
}

void DesignerCanvas::relayout()
{
    // The height is two pads plus a caption and the scaled height of each band. For example, bands
    // of 20 and 30 mm give 24 + 36 + 50 × 4.72, about 296.2, which is rounded up to 297. The size
    // is fixed so that the scroll area scrolls instead of squeezing the paper.
    double h = 2 * kPad;
    for (const Band &b : m_t->bands)
        h += kCaption + b.height * m_k;
    setFixedSize(int(2 * kPad + m_t->page.width() * m_k), int(std::ceil(h)));
    // Bands or elements may have gone since the selection was made. Resetting out-of-range indices
    // to -1 keeps the later bands[m_band].elements[m_element] lookups in range.
    if (m_band >= m_t->bands.size())
        m_band = -1;
    if (m_band < 0 || m_element >= m_t->bands[m_band].elements.size())
        m_element = -1;
    update();
}

// Returns the top of the band's drawing area, below its own caption. For band 1 after a 20 mm band
// 0, that is 12 + 18 + 94.5 + 18 = 142.5.
double DesignerCanvas::bandTop(int band) const
{
    double y = kPad;
    for (int i = 0; i < band; ++i)
        y += kCaption + m_t->bands[i].height * m_k;
    return y + kCaption;
}

// The area starts at the left margin inside the paper and is as wide as the printable width.
// Element coordinates are relative to this area, not to the paper edge.
QRectF DesignerCanvas::bandArea(int band) const
{
    return QRectF(kPad + m_t->page.marginLeft * m_k, bandTop(band), m_t->page.printableWidth() * m_k,
                  m_t->bands[band].height * m_k);
}

QRectF DesignerCanvas::elementRect(int band, int element) const
{
    const QRectF area = bandArea(band);
    const QRectF r = m_t->bands[band].elements[element].rect;
    return QRectF(area.x() + r.x() * m_k, area.y() + r.y() * m_k, r.width() * m_k, r.height() * m_k);
}

// Emits even when the selection is unchanged, so the panel is always reloaded. An element index of
// -1 with a band index selects the band itself.
void DesignerCanvas::setSelection(int band, int element)
{
    m_band = band;
    m_element = element;
    update();
    emit selectionChanged();
}

namespace {
// The order is fixed: 0 top-left, 1 top-middle, 2 top-right, 3 right-middle, 4 bottom-right, 5
// bottom-middle, 6 bottom-left, 7 left-middle. The cursor table and the resize switch in
// mouseMoveEvent depend on it.
QVector<QPointF> handlePoints(const QRectF &r)
{
    return {r.topLeft(), QPointF(r.center().x(), r.top()), r.topRight(), QPointF(r.right(), r.center().y()),
            r.bottomRight(), QPointF(r.center().x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), r.center().y())};
}
} // namespace

void DesignerCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x90, 0x90, 0x90));
    const double paperW = m_t->page.width() * m_k;
    for (int bi = 0; bi < m_t->bands.size(); ++bi) {
        const Band &b = m_t->bands[bi];
        const QRectF area = bandArea(bi);
        const QRectF caption(kPad, area.top() - kCaption, paperW, kCaption);
        // A caption turns blue only when its band is selected without an element.
        p.fillRect(caption, bi == m_band && m_element < 0 ? QColor(0xb8, 0xd0, 0xf0) : QColor(0xdd, 0xdd, 0xdd));
        p.setPen(Qt::black);
        QFont f = font();
        f.setPixelSize(12);
        p.setFont(f);
        p.drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("%1  %2 mm%3").arg(bandCaption(b.kind)).arg(b.height, 0, 'f', 1)
                       .arg(b.visible ? QString() : QStringLiteral("  (隐藏)")));
        // The whole paper width is light grey, and the printable part is white for a visible band
        // or grey for a hidden one. Hidden bands are still drawn, so their elements stay editable.
        p.fillRect(QRectF(kPad, area.top(), paperW, area.height()), QColor(0xf4, 0xf4, 0xf4));
        p.fillRect(area, b.visible ? Qt::white : QColor(0xec, 0xec, 0xec));
        // 10 mm grid
        p.setPen(QPen(QColor(0xe4, 0xe4, 0xf0), 1));
        for (double x = 10; x < m_t->page.printableWidth(); x += 10)
            p.drawLine(QPointF(area.left() + x * m_k, area.top()), QPointF(area.left() + x * m_k, area.bottom()));

        // Elements are collected into a Page and painted in one go after their dotted outlines, so
        // their content lies over the outlines. Item rects are the screen rectangles divided by
        // m_k, which puts them in millimetres measured from the canvas corner rather than from the
        // band.
        Page page;
        for (int ei = 0; ei < b.elements.size(); ++ei) {
            const Element &e = b.elements[ei];
            const QRectF r = elementRect(bi, ei);
            PageItem item;
            item.rect = QRectF(r.x() / m_k, r.y() / m_k, r.width() / m_k, r.height() / m_k);
            item.lineWidth = e.lineWidth;
            if (e.kind == ElementKind::Line) {
                item.kind = PageItem::Line;
                page.items << item;
            } else if (e.kind == ElementKind::Box) {
                item.kind = PageItem::Box;
                page.items << item;
            } else {
                item.kind = PageItem::Text;
                item.text = shownText(e);
                item.font = e.font;
                item.hAlign = e.hAlign;
                item.vAlign = e.vAlign;
                item.wordWrap = e.wordWrap;
                page.items << item;
                // A framed text element becomes two items: the text, then a box drawing only the
                // frame's sides.
                if (e.frame) {
                    item.kind = PageItem::Box;
                    item.sides = e.frame;
                    page.items << item;
                }
            }
            // Every element shows its outline; empty and hidden ones show their name.
            p.setPen(QPen(e.visible ? QColor(0xb0, 0xb0, 0xd0) : QColor(0xd0, 0x80, 0x80), 1, Qt::DotLine));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            if ((e.kind == ElementKind::Label && e.text.isEmpty()) || !e.visible) {
                QFont nf = f;
                // The name is sized at 45% of the element's pixel height, kept between 8 and 12
                // pixels, and clipped to the element.
                nf.setPixelSize(qBound(8, int(r.height() * 0.45), 12));
                nf.setItalic(true);
                p.save();
                p.setClipRect(r);
                p.setFont(nf);
                p.setPen(e.visible ? QColor(0x90, 0x90, 0xb0) : QColor(0xc0, 0x60, 0x60));
                p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine,
                           e.visible ? e.name : e.name + QStringLiteral(" (隐藏)"));
                p.restore();
            }
        }
        QPainter *pp = &p;
        paintPage(*pp, page, m_k);
    }
    // The selection is drawn after all bands so that no later band covers its handles.
    if (m_band >= 0 && m_element >= 0) {
        const QRectF r = elementRect(m_band, m_element);
        p.setPen(QPen(QColor(0x20, 0x60, 0xe0), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.setBrush(QColor(0x20, 0x60, 0xe0));
        for (const QPointF &h : handlePoints(r))
            p.drawRect(QRectF(h.x() - kHandle / 2, h.y() - kHandle / 2, kHandle, kHandle));
    }
}

// Each handle answers in a 12 pixel square, twice its drawn size, so it is easier to grab. On a
// small element the squares overlap, and the lowest handle number wins.
int DesignerCanvas::handleAt(const QPointF &pos) const
{
    if (m_band < 0 || m_element < 0)
        return -1;
    const QVector<QPointF> pts = handlePoints(elementRect(m_band, m_element));
    for (int i = 0; i < pts.size(); ++i)
        if (QRectF(pts[i].x() - kHandle, pts[i].y() - kHandle, 2 * kHandle, 2 * kHandle).contains(pos))
            return i;
    return -1;
}

void DesignerCanvas::mousePressEvent(QMouseEvent *ev)
{
    setFocus();
    if (ev->button() != Qt::LeftButton)
        return;
    const QPointF pos = ev->position();
    m_pressPos = pos;
    // Handles of the current selection are tested before anything else, so a handle that sticks
    // out over a neighbouring element still resizes the selected one.
    m_handle = handleAt(pos);
    if (m_handle >= 0) {
        m_drag = Drag::Resize;
        m_startRect = m_t->bands[m_band].elements[m_element].rect;
        return;
    }
    // For each band from the top, the order is: elements topmost first with 3 pixels of slack,
    // then the band's bottom edge within 3 pixels to start a height drag, then anywhere on its
    // caption or area to select the band. A click that reaches none of these clears the selection.
    for (int bi = 0; bi < m_t->bands.size(); ++bi) {
        const QRectF area = bandArea(bi);
        // the topmost element under the pointer is the last one drawn
        for (int ei = int(m_t->bands[bi].elements.size()) - 1; ei >= 0; --ei) {
            if (elementRect(bi, ei).adjusted(-3, -3, 3, 3).contains(pos)) {
                setSelection(bi, ei);
                m_drag = Drag::Move;
                m_startRect = m_t->bands[bi].elements[ei].rect;
                return;
            }
        }
        if (std::abs(pos.y() - area.bottom()) <= 3 && pos.x() >= kPad) {
            setSelection(bi, -1);
            m_drag = Drag::BandHeight;
            m_startHeight = m_t->bands[bi].height;
            return;
        }
        if (QRectF(kPad, area.top() - kCaption, m_t->page.width() * m_k, area.height() + kCaption).contains(pos)) {
            setSelection(bi, -1);
            // Drag::None, so a click on empty band space only selects and a later move merely
            // updates the cursor.
            m_drag = Drag::None;
            return;
        }
    }
    setSelection(-1, -1);
}

// Shrinks first, then moves inside. Because the rect has already been shrunk, maxW - width and
// b.height - height are never negative, which keeps qBound's range valid. For example, a width of
// 250 on a 190 mm printable width becomes 190 with its left at 0.
void DesignerCanvas::clampToBand(Element &e, const Band &b) const
{
    QRectF r = e.rect;
    const double maxW = m_t->page.printableWidth();
    r.setWidth(qMin(r.width(), maxW));
    r.setHeight(qMin(r.height(), b.height));
    r.moveLeft(qBound(0.0, r.left(), maxW - r.width()));
    r.moveTop(qBound(0.0, r.top(), b.height - r.height()));
    e.rect = r;
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent *ev)
{
    const QPointF pos = ev->position();
    if (m_drag == Drag::None) {
        const int h = handleAt(pos);
        static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                                 Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        // Hovering only sets the cursor, taken from a table indexed in handle order: diagonal
        // arrows for the corners and straight arrows for the edges.
        setCursor(h >= 0 ? shapes[h] : Qt::ArrowCursor);
        return;
    }
    // Deltas are measured from the press point and applied to the rect saved at the press, so
    // snapping each step does not accumulate rounding.
    const double dx = (pos.x() - m_pressPos.x()) / m_k;
    const double dy = (pos.y() - m_pressPos.y()) / m_k;
    if (m_drag == Drag::BandHeight) {
        Band &b = m_t->bands[m_band];
        double lowest = 0;
        for (const Element &e : b.elements)
            lowest = qMax(lowest, e.rect.bottom());
        // A band never shrinks above its lowest element. If an element ends at 12.5 mm and the
        // edge is dragged to 10, the height stays 12.5.
        b.height = qMax(lowest, snap(m_startHeight + dy));
        // The canvas height depends on the band heights, so relayout is needed and not just
        // update.
        relayout();
        emit geometryEdited();
        return;
    }
    Band &b = m_t->bands[m_band];
    Element &e = b.elements[m_element];
    if (m_drag == Drag::Move) {
        e.rect = QRectF(snap(m_startRect.x() + dx), snap(m_startRect.y() + dy), m_startRect.width(), m_startRect.height());
    } else {
        // Lines are created with zero height and may stay that flat; other kinds are kept at least
        // 1 mm across.
        const double minSize = (e.kind == ElementKind::Line) ? 0.0 : 1.0;
        double l = m_startRect.left(), t = m_startRect.top(), r = m_startRect.right(), bt = m_startRect.bottom();
        switch (m_handle) {
        case 0: l += dx; t += dy; break;
        case 1: t += dy; break;
        case 2: r += dx; t += dy; break;
        case 3: r += dx; break;
        case 4: r += dx; bt += dy; break;
        case 5: bt += dy; break;
        case 6: l += dx; bt += dy; break;
        case 7: l += dx; break;
        }
        // Edges are clamped to the printable width and the band height before the minimum size is
        // enforced.
        l = snap(qMax(0.0, l));
        t = snap(qMax(0.0, t));
        r = snap(qMin(m_t->page.printableWidth(), r));
        bt = snap(qMin(b.height, bt));
        // The dragged edge gives way: the left handles 0, 6 and 7 move l, the others move r. For
        // example, l = 10 with the right edge dragged to 9.6 makes r = 11. If this pushes l below
        // 0, clampToBand moves the rect back in.
        if (r - l < minSize)
            (m_handle == 0 || m_handle == 6 || m_handle == 7) ? l = r - minSize : r = l + minSize;
        // Handles 0 to 2 are the top ones, so they move t; the others move bt.
        if (bt - t < minSize)
            (m_handle <= 2) ? t = bt - minSize : bt = t + minSize;
        e.rect = QRectF(QPointF(l, t), QPointF(r, bt));
    }
    clampToBand(e, b);
    update();
    emit geometryEdited();
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent *)
{
    // Ending the drag does not mark the template modified, because every move step has already
    // emitted geometryEdited.
    m_drag = Drag::None;
    m_handle = -1;
}

void DesignerCanvas::keyPressEvent(QKeyEvent *ev)
{
    // With nothing selected, keys go to QWidget's default handling.
    if (m_band < 0 || m_element < 0)
        return QWidget::keyPressEvent(ev);
    // Arrows nudge the element by 0.5 mm, or by 5 mm with Shift held.
    const double step = (ev->modifiers() & Qt::ShiftModifier) ? 5.0 : 0.5;
    Band &b = m_t->bands[m_band];
    Element &e = b.elements[m_element];
    QPointF d;
    switch (ev->key()) {
    case Qt::Key_Left: d = {-step, 0}; break;
    case Qt::Key_Right: d = {step, 0}; break;
    case Qt::Key_Up: d = {0, -step}; break;
    case Qt::Key_Down: d = {0, step}; break;
    default: return QWidget::keyPressEvent(ev);
    }
    e.rect.translate(d);
    // The position is snapped after moving, so an element at 3.27 ends on 3.8 after a right nudge
    // rather than 3.77.
    e.rect.moveTopLeft(QPointF(snap(e.rect.x()), snap(e.rect.y())));
    clampToBand(e, b);
    update();
    emit geometryEdited();
}

// ---------------------------------------------------------------------------------------------
// Window

DesignerWindow::DesignerWindow(const QString &path, const Template &t, const ReportData &data, QWidget *parent)
    : QDialog(parent), m_path(path), m_t(t), m_saved(t), m_data(data)
{
    setObjectName(QStringLiteral("ppDesigner1"));
    setWindowTitle(QStringLiteral("ReportBuilder"));
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The canvas edits m_t, the window's copy. m_saved keeps the template as last saved or as
    // passed in.
    m_canvas = new DesignerCanvas(&m_t, this);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("canvasScroll"));
    scroll->setWidget(m_canvas);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setBackgroundRole(QPalette::Dark);

    auto *split = new QSplitter(this);
    split->addWidget(scroll);
    split->addWidget(buildProperties());
    split->setStretchFactor(0, 1);

    m_status = new QLabel(this);
    auto *statusBar = new QStatusBar(this);
    statusBar->addWidget(m_status, 1);
    statusBar->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenus();
    // Picks up the menu bar and tool bar that buildMenus has just created as children of this
    // window.
    layout->setMenuBar(findChild<QMenuBar *>());
    layout->addWidget(findChild<QToolBar *>());
    layout->addWidget(split, 1);
    layout->addWidget(statusBar);

    // A bare selection change only refreshes the panel; geometry edits also mark the template
    // modified.
    connect(m_canvas, &DesignerCanvas::selectionChanged, this, &DesignerWindow::loadProperties);
    connect(m_canvas, &DesignerCanvas::geometryEdited, this, [this] {
        loadProperties();
        setModified();
    });

    // The loop has no break, so the last Detail band is selected at the start, or band 0 when
    // there is none.
    if (!m_t.bands.isEmpty()) {
        int detail = 0;
        for (int i = 0; i < m_t.bands.size(); ++i)
            if (m_t.bands[i].kind == BandKind::Detail)
                detail = i;
        m_canvas->setSelection(detail, -1);
    }
    loadProperties();

    // Falls back to 1280 × 800 when there is no primary screen. The window is at most 1240 × 860
    // and at least 20 pixels smaller than the available area, and it is centred on that area.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1280, 800);
    resize(qMin(1240, screen.width() - 20), qMin(860, screen.height() - 20));
    move(screen.center() - rect().center());
}

void DesignerWindow::buildMenus()
{
    auto *menuBar = new QMenuBar(this);
    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // slot is a generic parameter so that each differently typed lambda can be connected. An empty
    // key sequence leaves the action without a shortcut.
    auto action = [&](QMenu *menu, const QString &name, const QString &text, const QKeySequence &key, auto slot, bool onBar) {
        QAction *a = menu->addAction(text);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        if (onBar)
            toolBar->addAction(a);
        return a;
    };

    QMenu *file = menuBar->addMenu(QStringLiteral("文件(&F)"));
    action(file, QStringLiteral("actionSave"), QStringLiteral("保存(&S)"), QKeySequence::Save, [this] { save(); }, true);
    action(file, QStringLiteral("actionPageSetup"), QStringLiteral("页面设置(&P)..."), QKeySequence(),
           [this] { editPageSettings(); }, true);
    file->addSeparator();
    action(file, QStringLiteral("actionClose"), QStringLiteral("关闭(&C)"), QKeySequence(), [this] { close(); }, false);
    toolBar->addSeparator();

    QMenu *edit = menuBar->addMenu(QStringLiteral("编辑(&E)"));
    action(edit, QStringLiteral("actionAddLabel"), QStringLiteral("添加标签"), QKeySequence(),
           [this] { addElement(ElementKind::Label); }, true);
    action(edit, QStringLiteral("actionAddField"), QStringLiteral("添加字段"), QKeySequence(),
           [this] { addElement(ElementKind::Field); }, true);
    action(edit, QStringLiteral("actionAddSystem"), QStringLiteral("添加系统变量"), QKeySequence(),
           [this] { addElement(ElementKind::System); }, true);
    action(edit, QStringLiteral("actionAddLine"), QStringLiteral("添加线条"), QKeySequence(),
           [this] { addElement(ElementKind::Line); }, true);
    action(edit, QStringLiteral("actionAddBox"), QStringLiteral("添加方框"), QKeySequence(),
           [this] { addElement(ElementKind::Box); }, true);
    toolBar->addSeparator();
    action(edit, QStringLiteral("actionDelete"), QStringLiteral("删除"), QKeySequence::Delete, [this] { removeSelected(); }, true);

    QMenu *bands = menuBar->addMenu(QStringLiteral("区域(&B)"));
    for (BandKind k : {BandKind::Title, BandKind::PageHeader, BandKind::GroupHeader, BandKind::ColumnHeader,
                       BandKind::Detail, BandKind::GroupFooter, BandKind::Summary, BandKind::PageFooter}) {
        QAction *a = bands->addAction(bandCaption(k));
        a->setObjectName(QStringLiteral("band_") + bandKindName(k));
        a->setCheckable(true);
        // Each band action's check mark is refreshed from m_t whenever the menu opens, because the
        // panel's visible box can change a band between openings.
        connect(bands, &QMenu::aboutToShow, a, [this, a, k] {
            const Band *b = m_t.band(k);
            a->setChecked(b && b->visible);
        });
        connect(a, &QAction::triggered, this, [this, k](bool on) {
            if (on) {
                // Checking a band makes the band returned by ensureBand visible.
                m_t.ensureBand(k).visible = true;
            } else if (Band *b = m_t.band(k)) {
                b->visible = false; // the band keeps its elements and can be shown again
            }
            m_canvas->relayout();
            loadProperties();
            setModified();
        });
    }
}

QWidget *DesignerWindow::buildProperties()
{
    m_props = new QStackedWidget(this);
    m_props->setObjectName(QStringLiteral("propertyPanel"));
    m_props->setMinimumWidth(260);
    m_props->setMaximumWidth(340);

    // Every editor factory connects the editor's change signal to applyProperties. Keyboard
    // tracking is off, so a typed number is applied only when the typing is finished, not on each
    // keystroke.
    auto spin = [this](const QString &name, double min, double max, double step, int decimals) {
        auto *s = new QDoubleSpinBox(this);
        s->setObjectName(name);
        s->setRange(min, max);
        s->setSingleStep(step);
        s->setDecimals(decimals);
        s->setKeyboardTracking(false);
        connect(s, &QDoubleSpinBox::valueChanged, this, &DesignerWindow::applyProperties);
        return s;
    };
    auto check = [this](const QString &name, const QString &text) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(name);
        connect(c, &QCheckBox::toggled, this, &DesignerWindow::applyProperties);
        return c;
    };
    auto combo = [this](const QString &name, const QStringList &items) {
        auto *c = new QComboBox(this);
        c->setObjectName(name);
        c->addItems(items);
        connect(c, &QComboBox::currentIndexChanged, this, &DesignerWindow::applyProperties);
        return c;
    };
    auto line = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        connect(e, &QLineEdit::editingFinished, this, &DesignerWindow::applyProperties);
        return e;
    };

    // page 0: nothing selected
    auto *empty = new QLabel(QStringLiteral("单击区域或元素进行编辑。"), this);
    empty->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    empty->setMargin(8);
    // The panel pages are added in the order 0, 1, 2, which are the indices loadProperties passes
    // to setCurrentIndex.
    m_props->addWidget(empty);

    // page 1: a band
    auto *bandPage = new QGroupBox(QStringLiteral("区域"), this);
    auto *bf = new QFormLayout(bandPage);
    m_bandName = new QLabel(this);
    m_bandHeight = spin(QStringLiteral("propBandHeight"), 0, 300, 0.5, 1);
    m_bandVisible = check(QStringLiteral("propBandVisible"), QStringLiteral("打印此区域"));
    bf->addRow(QStringLiteral("区域："), m_bandName);
    bf->addRow(QStringLiteral("高度(mm)："), m_bandHeight);
    bf->addRow(QString(), m_bandVisible);
    m_props->addWidget(bandPage);

    // page 2: an element
    auto *elemPage = new QGroupBox(QStringLiteral("元素属性"), this);
    auto *ef = new QFormLayout(elemPage);
    m_kind = new QLabel(this);
    m_name = line(QStringLiteral("propName"));
    m_text = line(QStringLiteral("propText"));
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("propField"));
    m_field->setEditable(true);
    // NoInsert keeps typed field names out of the list. The name is applied either when a list
    // item is picked or when editing finishes.
    m_field->setInsertPolicy(QComboBox::NoInsert);
    connect(m_field, &QComboBox::activated, this, &DesignerWindow::applyProperties);
    connect(m_field->lineEdit(), &QLineEdit::editingFinished, this, &DesignerWindow::applyProperties);
    // Index 0 stands for Detail and index 1 for Master, as loadProperties and applyProperties map
    // it.
    m_pipeline = combo(QStringLiteral("propPipeline"), {QStringLiteral("明细数据"), QStringLiteral("单据表头")});
    // The item order must follow the Aggregate enum, because indices are cast to and from it
    // directly; the same holds for the variable and alignment combos.
    m_aggregate = combo(QStringLiteral("propAggregate"), {QStringLiteral("无"), QStringLiteral("合计"), QStringLiteral("计数")});
    m_system = combo(QStringLiteral("propSystem"), {systemCaption(SystemValue::PageSetDesc), systemCaption(SystemValue::PageNumber),
                                                     systemCaption(SystemValue::PageCount), systemCaption(SystemValue::PrintDate),
                                                     systemCaption(SystemValue::PrintDateTime)});
    m_format = line(QStringLiteral("propFormat"));
    m_format->setPlaceholderText(QStringLiteral("如 #,##0.00 或 yyyy-MM-dd"));
    m_font = new QFontComboBox(this);
    m_font->setObjectName(QStringLiteral("propFont"));
    connect(m_font, &QFontComboBox::currentFontChanged, this, &DesignerWindow::applyProperties);
    m_size = spin(QStringLiteral("propFontSize"), 4, 72, 0.5, 1);
    m_bold = check(QStringLiteral("propBold"), QStringLiteral("粗体"));
    m_italic = check(QStringLiteral("propItalic"), QStringLiteral("斜体"));
    auto *style = new QWidget(this);
    auto *sl = new QHBoxLayout(style);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(m_size);
    sl->addWidget(m_bold);
    sl->addWidget(m_italic);
    m_align = combo(QStringLiteral("propAlign"), {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    m_visible = check(QStringLiteral("propVisible"), QStringLiteral("可见"));
    m_frame = check(QStringLiteral("propFrame"), QStringLiteral("边框"));
    m_wrap = check(QStringLiteral("propWrap"), QStringLiteral("自动换行"));
    m_x = spin(QStringLiteral("propX"), 0, 1000, 0.5, 1);
    m_y = spin(QStringLiteral("propY"), 0, 1000, 0.5, 1);
    m_w = spin(QStringLiteral("propWidth"), 0, 1000, 0.5, 1);
    m_h = spin(QStringLiteral("propHeight"), 0, 1000, 0.5, 1);
    // Line width runs from 0.05 to 5 mm with two decimals, finer than the other sizes.
    m_lineWidth = spin(QStringLiteral("propLineWidth"), 0.05, 5, 0.05, 2);

    ef->addRow(QStringLiteral("类型："), m_kind);
    ef->addRow(QStringLiteral("名称："), m_name);
    ef->addRow(QStringLiteral("文本："), m_text);
    ef->addRow(QStringLiteral("数据："), m_pipeline);
    ef->addRow(QStringLiteral("字段："), m_field);
    ef->addRow(QStringLiteral("统计："), m_aggregate);
    ef->addRow(QStringLiteral("变量："), m_system);
    ef->addRow(QStringLiteral("格式："), m_format);
    ef->addRow(QStringLiteral("字体："), m_font);
    ef->addRow(QStringLiteral("字号："), style);
    ef->addRow(QStringLiteral("对齐："), m_align);
    auto *flags = new QWidget(this);
    auto *fl = new QHBoxLayout(flags);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->addWidget(m_visible);
    fl->addWidget(m_frame);
    fl->addWidget(m_wrap);
    ef->addRow(QString(), flags);
    ef->addRow(QStringLiteral("左(mm)："), m_x);
    ef->addRow(QStringLiteral("上(mm)："), m_y);
    ef->addRow(QStringLiteral("宽(mm)："), m_w);
    ef->addRow(QStringLiteral("高(mm)："), m_h);
    ef->addRow(QStringLiteral("线宽(mm)："), m_lineWidth);
    m_props->addWidget(elemPage);
    return m_props;
}

QStringList DesignerWindow::fieldNames(Pipeline p) const
{
    // Master reads the header dataset and the other pipeline reads the detail dataset. A missing
    // dataset gives an empty list.
    const db::DataSet *ds = p == Pipeline::Master ? m_data.master : m_data.detail;
    QStringList names;
    if (ds)
        for (int i = 0; i < ds->fieldCount(); ++i)
            names << ds->field(i).name;
    return names;
}

void DesignerWindow::loadProperties()
{
    // Filling the editors fires their change signals. m_loading makes applyProperties ignore them,
    // so half-loaded values are never written back.
    m_loading = true;
    const int bi = m_canvas->selectedBand(), ei = m_canvas->selectedElement();
    if (bi < 0) {
        m_props->setCurrentIndex(0);
        // With nothing selected, the status line shows the template's path.
        m_status->setText(QDir::toNativeSeparators(m_path));
    } else if (ei < 0) {
        const Band &b = m_t.bands[bi];
        m_props->setCurrentIndex(1);
        m_bandName->setText(bandCaption(b.kind));
        m_bandHeight->setValue(b.height);
        m_bandVisible->setChecked(b.visible);
        m_status->setText(QStringLiteral("区域：%1").arg(bandCaption(b.kind)));
    } else {
        const Element &e = m_t.bands[bi].elements[ei];
        m_props->setCurrentIndex(2);
        // Labels, fields and system variables count as text elements and share the font,
        // alignment, frame and wrap editors; lines and boxes have those editors disabled.
        const bool text = e.kind == ElementKind::Label || e.kind == ElementKind::Field || e.kind == ElementKind::System;
        m_kind->setText(kindCaption(e.kind));
        m_name->setText(e.name);
        m_text->setText(e.text);
        m_text->setEnabled(e.kind == ElementKind::Label);
        m_pipeline->setCurrentIndex(e.pipeline == Pipeline::Master ? 1 : 0);
        m_pipeline->setEnabled(e.kind == ElementKind::Field);
        // The field list is rebuilt from the element's pipeline on each load before its current
        // name is put in the edit line.
        m_field->clear();
        m_field->addItems(fieldNames(e.pipeline));
        m_field->setEditText(e.field);
        m_field->setEnabled(e.kind == ElementKind::Field);
        m_aggregate->setCurrentIndex(int(e.aggregate));
        m_aggregate->setEnabled(e.kind == ElementKind::Field);
        m_system->setCurrentIndex(int(e.system));
        m_system->setEnabled(e.kind == ElementKind::System);
        m_format->setText(e.format);
        m_format->setEnabled(e.kind == ElementKind::Field || e.kind == ElementKind::System);
        m_font->setCurrentFont(QFont(e.font.family));
        m_font->setEnabled(text);
        m_size->setValue(e.font.pointSize);
        m_size->setEnabled(text);
        m_bold->setChecked(e.font.bold);
        m_bold->setEnabled(text);
        m_italic->setChecked(e.font.italic);
        m_italic->setEnabled(text);
        m_align->setCurrentIndex(int(e.hAlign));
        m_align->setEnabled(text);
        m_visible->setChecked(e.visible);
        // The box is checked only for a full frame. A frame with only some sides shows unchecked.
        m_frame->setChecked(e.frame == FrameAll);
        m_frame->setEnabled(text);
        m_wrap->setChecked(e.wordWrap);
        m_wrap->setEnabled(text);
        m_x->setValue(e.rect.x());
        m_y->setValue(e.rect.y());
        m_w->setValue(e.rect.width());
        m_h->setValue(e.rect.height());
        m_lineWidth->setValue(e.lineWidth);
        // The status line gives kind, name, position and size, each to one decimal.
        m_status->setText(QStringLiteral("%1 %2  (%3, %4)  %5 × %6 mm")
                              .arg(kindCaption(e.kind), e.name)
                              .arg(e.rect.x(), 0, 'f', 1).arg(e.rect.y(), 0, 'f', 1)
                              .arg(e.rect.width(), 0, 'f', 1).arg(e.rect.height(), 0, 'f', 1));
    }
    m_loading = false;
}

void DesignerWindow::applyProperties()
{
    if (m_loading)
        return;
    const int bi = m_canvas->selectedBand(), ei = m_canvas->selectedElement();
    if (bi < 0)
        return;
    Band &b = m_t.bands[bi];
    if (ei < 0) {
        // The band height can't go below its lowest element. With elements ending at 14 mm,
        // entering 10 leaves 14, and the reload puts 14 back in the box.
        double lowest = 0;
        for (const Element &e : b.elements)
            lowest = qMax(lowest, e.rect.bottom());
        const Band before = b;
        b.height = qMax(lowest, fromSpin(m_bandHeight, b.height));
        b.visible = m_bandVisible->isChecked();
        // Change signals often fire with nothing changed. Comparing with the copy avoids a
        // relayout and a needless modified mark.
        if (!(before == b)) {
            m_canvas->relayout();
            setModified();
        }
        loadProperties();
        return;
    }
    Element &e = b.elements[ei];
    const Element before = e;
    const QString name = m_name->text().trimmed();
    if (name != e.name) {
        // A new name is refused if it is empty or already used by another element anywhere in the
        // template. The old name stays, and the reload below puts it back in the edit line.
        if (name.isEmpty() || m_t.element(name))
            showError(name.isEmpty() ? QStringLiteral("元素名称不能为空。")
                                     : QStringLiteral("模板中已经有名为 %1 的元素。").arg(name));
        else
            e.name = name;
    }
    // Each kind-specific value is read only for the kinds that use it, so a disabled editor's
    // leftover content never overwrites anything.
    if (e.kind == ElementKind::Label)
        e.text = m_text->text();
    if (e.kind == ElementKind::Field) {
        e.pipeline = m_pipeline->currentIndex() == 1 ? Pipeline::Master : Pipeline::Detail;
        e.field = m_field->currentText().trimmed();
        e.aggregate = Aggregate(m_aggregate->currentIndex());
    }
    if (e.kind == ElementKind::System)
        e.system = SystemValue(m_system->currentIndex());
    if (e.kind == ElementKind::Field || e.kind == ElementKind::System)
        e.format = m_format->text().trimmed();
    if (e.kind == ElementKind::Label || e.kind == ElementKind::Field || e.kind == ElementKind::System) {
        // keep the stored family unless another one was chosen
        if (m_font->currentFont().family() != QFont(e.font.family).family())
            e.font.family = m_font->currentFont().family();
        e.font.pointSize = fromSpin(m_size, e.font.pointSize);
        e.font.bold = m_bold->isChecked();
        e.font.italic = m_italic->isChecked();
        e.hAlign = HAlign(m_align->currentIndex());
        // The frame is rewritten only when the box disagrees with the stored state, so a frame
        // with only some sides survives edits to other properties.
        if (m_frame->isChecked() != (e.frame == FrameAll))
            e.frame = m_frame->isChecked() ? FrameAll : FrameNone;
        e.wordWrap = m_wrap->isChecked();
    }
    e.visible = m_visible->isChecked();
    // fromSpin keeps stored values that have more decimals than the boxes show.
    e.rect = QRectF(fromSpin(m_x, e.rect.x()), fromSpin(m_y, e.rect.y()), fromSpin(m_w, e.rect.width()),
                    fromSpin(m_h, e.rect.height()));
    e.lineWidth = fromSpin(m_lineWidth, e.lineWidth);
    if (!(before == e)) {
        // An element pushed below the band grows the band instead of being clamped, as the canvas
        // would do. The band is never shrunk here.
        if (e.rect.bottom() > b.height) {
            b.height = e.rect.bottom();
            m_canvas->relayout();
        }
        m_canvas->update();
        setModified();
    }
    // Reloads so that clamped values and a refused name show as stored.
    loadProperties();
}

void DesignerWindow::setModified()
{
    // confirmClose reads this flag. Only a successful save clears it.
    m_modified = true;
    m_status->setText(m_status->text());
}

int DesignerWindow::targetBand() const
{
    // Falls back to the first Detail band; note that the constructor picks the last one.
    if (m_canvas->selectedBand() >= 0)
        return m_canvas->selectedBand();
    for (int i = 0; i < m_t.bands.size(); ++i)
        if (m_t.bands[i].kind == BandKind::Detail)
            return i;
    return m_t.bands.isEmpty() ? -1 : 0;
}

bool DesignerWindow::selectElement(const QString &name)
{
    // The name must match exactly, including case, and the first match in band order is selected.
    for (int bi = 0; bi < m_t.bands.size(); ++bi)
        for (int ei = 0; ei < m_t.bands[bi].elements.size(); ++ei)
            if (m_t.bands[bi].elements[ei].name == name) {
                m_canvas->setSelection(bi, ei);
                return true;
            }
    return false;
}

QString DesignerWindow::selectedName() const
{
    const int bi = m_canvas->selectedBand(), ei = m_canvas->selectedElement();
    return bi >= 0 && ei >= 0 ? m_t.bands[bi].elements[ei].name : QString();
}

void DesignerWindow::addElement(ElementKind kind)
{
    // An empty template gets a Detail band, so targetBand can't return -1 below.
    if (m_t.bands.isEmpty())
        m_t.ensureBand(BandKind::Detail);
    const int bi = qMax(0, targetBand());
    Band &b = m_t.bands[bi];
    Element e;
    e.kind = kind;
    switch (kind) {
    case ElementKind::Label:
        e.name = m_t.uniqueName(QStringLiteral("ppLabel"));
        e.text = QStringLiteral("标签");
        e.rect = QRectF(2, 0.5, 30, 5);
        break;
    case ElementKind::Field: {
        e.name = m_t.uniqueName(QStringLiteral("ppDBText"));
        // A field in a group header defaults to the header pipeline and any other to the detail
        // pipeline. Its field is the first name available, or empty when the dataset has none.
        e.pipeline = b.kind == BandKind::GroupHeader ? Pipeline::Master : Pipeline::Detail;
        const QStringList fields = fieldNames(e.pipeline);
        e.field = fields.isEmpty() ? QString() : fields.first();
        e.rect = QRectF(2, 0.5, 30, 5);
        break;
    }
    case ElementKind::System:
        e.name = m_t.uniqueName(QStringLiteral("ppSystemVariable"));
        e.rect = QRectF(2, 0.5, 40, 5);
        break;
    case ElementKind::Line:
        e.name = m_t.uniqueName(QStringLiteral("ppLine"));
        // A line starts flat at 1 mm from the band top.
        e.rect = QRectF(2, 1, 50, 0);
        break;
    case ElementKind::Box:
        e.name = m_t.uniqueName(QStringLiteral("ppShape"));
        e.rect = QRectF(2, 0.5, 30, 8);
        break;
    }
    // The band grows to hold the element plus 0.5 mm; a label ending at 5.5 needs a band of 6. The
    // band is also made visible so that the new element can be seen.
    if (b.height < e.rect.bottom() + 0.5)
        b.height = e.rect.bottom() + 0.5;
    b.visible = true;
    b.elements.append(e);
    // relayout runs before the selection, so the canvas size already includes any band growth when
    // the new, last element is selected.
    m_canvas->relayout();
    m_canvas->setSelection(bi, int(b.elements.size()) - 1);
    setModified();
}

void DesignerWindow::removeSelected()
{
    const int bi = m_canvas->selectedBand(), ei = m_canvas->selectedElement();
    if (bi < 0 || ei < 0)
        return;
    m_t.bands[bi].elements.removeAt(ei);
    // After deletion the band stays selected and the panel shows its page.
    m_canvas->setSelection(bi, -1);
    setModified();
}

bool DesignerWindow::editPageSettings()
{
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("pageSetupDialog"));
    dlg.setWindowTitle(QStringLiteral("页面设置"));
    auto *form = new QFormLayout(&dlg);
    auto num = [&](const QString &name, double v, double max) {
        auto *s = new QDoubleSpinBox(&dlg);
        s->setObjectName(name);
        s->setRange(0, max);
        s->setDecimals(3);
        s->setSuffix(QStringLiteral(" mm"));
        s->setValue(v);
        return s;
    };
    auto *title = new QLineEdit(m_t.title, &dlg);
    title->setObjectName(QStringLiteral("pageTitle"));
    auto *paper = new QComboBox(&dlg);
    paper->setObjectName(QStringLiteral("pagePaper"));
    struct Paper { const char *name; double w, h; };
    // Combo index i maps to papers[i - 1], because item 0 is the custom entry.
    static const Paper papers[] = {{"A4", kA4Width, kA4Height}, {"A5", 148.0, 210.0}, {"B5", 182.0, 257.0},
                                   {"Letter", 215.9, 279.4}, {"241 × 140 连续纸", 241.0, 140.0}};
    paper->addItem(QStringLiteral("自定义"));
    for (const Paper &p : papers)
        paper->addItem(QString::fromUtf8(p.name));
    auto *width = num(QStringLiteral("pageWidth"), m_t.page.paperWidth, 2000);
    auto *height = num(QStringLiteral("pageHeight"), m_t.page.paperHeight, 2000);
    auto *orientation = new QComboBox(&dlg);
    orientation->setObjectName(QStringLiteral("pageOrientation"));
    orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    orientation->setCurrentIndex(m_t.page.orientation == Orientation::Portrait ? 0 : 1);
    auto *left = num(QStringLiteral("marginLeft"), m_t.page.marginLeft, 200);
    auto *top = num(QStringLiteral("marginTop"), m_t.page.marginTop, 200);
    auto *right = num(QStringLiteral("marginRight"), m_t.page.marginRight, 200);
    auto *bottom = num(QStringLiteral("marginBottom"), m_t.page.marginBottom, 200);
    auto *lines = new QSpinBox(&dlg);
    lines->setObjectName(QStringLiteral("linesPerPage"));
    lines->setRange(0, 500);
    // A value of 0 shows the special text in place of a number.
    lines->setSpecialValueText(QStringLiteral("排满为止"));
    lines->setValue(m_t.linesPerPage);
    auto *fill = new QCheckBox(QStringLiteral("末页用空行补满"), &dlg);
    fill->setObjectName(QStringLiteral("fillLastPage"));
    fill->setChecked(m_t.fillLastPage);
    // activated fires only for a choice made by the user. Picking the custom entry keeps the
    // current width and height.
    connect(paper, &QComboBox::activated, &dlg, [=](int i) {
        if (i > 0) {
            width->setValue(papers[i - 1].w);
            height->setValue(papers[i - 1].h);
        }
    });
    form->addRow(QStringLiteral("报表标题："), title);
    form->addRow(QStringLiteral("纸张："), paper);
    form->addRow(QStringLiteral("纸宽："), width);
    form->addRow(QStringLiteral("纸高："), height);
    form->addRow(QStringLiteral("方向："), orientation);
    form->addRow(QStringLiteral("左边距："), left);
    form->addRow(QStringLiteral("上边距："), top);
    form->addRow(QStringLiteral("右边距："), right);
    form->addRow(QStringLiteral("下边距："), bottom);
    form->addRow(QStringLiteral("每页明细行数："), lines);
    form->addRow(QString(), fill);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return false;

    PageSetup p;
    p.paperWidth = width->value();
    p.paperHeight = height->value();
    p.orientation = orientation->currentIndex() == 0 ? Orientation::Portrait : Orientation::Landscape;
    p.marginLeft = left->value();
    p.marginTop = top->value();
    p.marginRight = right->value();
    p.marginBottom = bottom->value();
    // Checked before m_t is touched. A printable width or height of 10 mm or less is refused, and
    // nothing changes.
    if (p.printableWidth() <= 10 || p.printableHeight() <= 10) {
        showError(QStringLiteral("纸张减去页边距后可打印的区域太小。"));
        return false;
    }
    const Template before = m_t;
    m_t.title = title->text();
    m_t.page = p;
    m_t.linesPerPage = lines->value();
    m_t.fillLastPage = fill->isChecked();
    // Pressing OK with no real change returns false and leaves the modified state alone.
    if (before == m_t)
        return false;
    m_canvas->relayout();
    setModified();
    return true;
}

bool DesignerWindow::save()
{
    try {
        saveTemplateFile(m_t, m_path);
    } catch (const TemplateError &e) {
        showError(e.message());
        return false;
    }
    // The saved state and flags change only after the file has been written.
    m_saved = m_t;
    m_savedOnce = true;
    m_modified = false;
    m_status->setText(QStringLiteral("已保存：%1").arg(QDir::toNativeSeparators(m_path)));
    return true;
}

bool DesignerWindow::confirmClose()
{
    if (!m_modified)
        return true;
    const int answer = askYesNoCancel(QStringLiteral("报表模板已经修改，是否保存？"));
    // A negative answer keeps the window open. A positive one closes only if saving succeeds, and
    // zero closes without saving.
    if (answer < 0)
        return false;
    if (answer > 0)
        return save();
    return true;
}

void DesignerWindow::closeEvent(QCloseEvent *ev)
{
    // Closing the window goes through the same confirmation as reject.
    if (confirmClose())
        ev->accept();
    else
        ev->ignore();
}

void DesignerWindow::reject()
{
    // QDialog calls reject for Escape too, so Escape also asks before unsaved edits are lost.
    if (confirmClose())
        QDialog::reject();
}

} // namespace sd::report
