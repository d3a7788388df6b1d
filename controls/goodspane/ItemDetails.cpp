// ItemDetails: the panel's constituent controls, captions, members, click handling, resize rule and
// storage.
#include "controls/goodspane/ItemDetails.h"

#include "platform/core/error.h"
#include "platform/ui/colors.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolButton>
#include <memory>

using namespace platform::ui;

namespace goodspane {

namespace {

// Raised by setHiddenPrice and setDocking for any value other than 0 or 1, before anything
// changes.
constexpr int InvalidPropertyValue = 380;

// One column of the row. A caption label and a value label share its place and background. The
// place is in twips from the frame's left edge as laid out for right to left, and setRightToLeft
// mirrors it for left to right.
struct Column
{
    double left;
    double width;
    QColor background;
    // Read with QString::fromUtf8. The English text is read with fromLatin1, so it must stay
    // within Latin-1.
    const char* arabic; // UTF-8
    const char* english;
};

// Right to left across the frame, as the Arabic reading order lays them out; in English the frame is
// mirrored, so that the columns read from the left in the same order.
const Column Columns[7] = {
    {8940, 1125, QColor(234, 239, 169), "الكميه المتوفرة", "Qty. Available"},
    {7830, 1125, QColor(255, 200, 200), "سعر البيع", "Sale price"},
    {6720, 1125, QColor(185, 234, 255), "أدنى سعر بيع", "Least price"},
    {5610, 1125, QColor(255, 255, 255), "سعر الجمله", "Whole sale"},
    {4500, 1125, QColor(185, 234, 255), "سعر السوق", "Market price"},
    {3390, 1125, QColor(255, 200, 200), "سعر التكلفه", "Cost price"},
    {1245, 2160, QColor(234, 239, 169), "الموقع", "Location"},
};

// The caption row runs from -15 to 270 twips. The value row starts at 255, overlapping it by 15
// twips, and ends at 540, inside the 555-twip height.
constexpr double CaptionTop = -15, ValueTop = 255, RowHeight = 285;

// One entry of the name-to-identifier table that dispIdOf searches.
struct MemberEntry
{
    const char* name;
    int dispId;
};

// Lists each property and Refresh once. Names are unique, so the order of the search does not
// matter.
constexpr MemberEntry Members[] = {
    {"ForeColor", ItemDetails::DispForeColor},
    {"Price", ItemDetails::DispPrice},
    {"LeastPrice", ItemDetails::DispLeastPrice},
    {"WholePrice", ItemDetails::DispWholePrice},
    {"MarketPrice", ItemDetails::DispMarketPrice},
    {"CostPrice", ItemDetails::DispCostPrice},
    {"RightToLeft", ItemDetails::DispRightToLeft},
    {"HiddenPrice", ItemDetails::DispHiddenPrice},
    {"HiddenPriceEnabled", ItemDetails::DispHiddenPriceEnabled},
    {"Font", ItemDetails::DispFont},
    {"Location", ItemDetails::DispLocation},
    {"Docking", ItemDetails::DispDocking},
    {"Enabled", ItemDetails::DispEnabled},
    {"Refresh", ItemDetails::DispRefresh},
    {"Available", ItemDetails::DispAvailable},
};

// Each of the four values is converted to pixels on its own, not as edges.
QRect twipsRect(double left, double top, double width, double height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// The details box's picture: a small item card with a price tag, drawn here rather than stored.
QIcon detailsPicture()
{
    // The 14 by 16 size matches the icon size the details box is given, so the picture is drawn
    // unscaled.
    QPixmap pm(14, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(70, 70, 70));
    p.setBrush(Qt::white);
    p.drawRect(1, 0, 11, 14);
    const QColor rows[] = {QColor(0, 0, 255), QColor(200, 60, 60), QColor(0, 0, 255), QColor(0, 140, 0)};
    // Four one-pixel lines at y = 2, 5, 8 and 11 stand for rows of the card.
    for (int i = 0; i < 4; ++i)
        p.fillRect(3, 2 + 3 * i, 7, 1, rows[i]);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 170, 0));
    // The tag is a circle of radius 2 centred at (10, 13), overlapping the card's lower right
    // corner.
    p.drawEllipse(QPoint(10, 13), 2, 2);
    p.end();
    return QIcon(pm);
}

// The mouse pointer over the details box: an arrow with a small two-headed arrow beside it, telling
// that a click folds the panel or opens it.
QCursor detailsPointer()
{
    // A 32 by 32 pointer image, transparent except for the two arrows.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The arrow's tip is at (1, 1), which is also the hot spot given to the cursor below.
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 17);
    arrow.lineTo(5, 13);
    arrow.lineTo(8, 20);
    arrow.lineTo(10, 19);
    arrow.lineTo(7, 12);
    arrow.lineTo(12, 12);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    // The small arrow spans x 13 to 29, pointing both ways along y = 24, below and right of the
    // main arrow.
    QPainterPath both;
    both.moveTo(13, 24);
    both.lineTo(17, 20);
    both.lineTo(17, 23);
    both.lineTo(25, 23);
    both.lineTo(25, 20);
    both.lineTo(29, 24);
    both.lineTo(25, 28);
    both.lineTo(25, 25);
    both.lineTo(17, 25);
    both.lineTo(17, 28);
    both.closeSubpath();
    p.setBrush(QColor(0, 0, 200));
    p.drawPath(both);
    p.end();
    // The hot spot (1, 1) is the arrow's tip, so the click lands where the arrow points.
    return QCursor(pm, 1, 1);
}

// The hide-price box: a check box whose caption wraps onto a second line within the box's height, as
// its narrow column needs, the square on the side that the reading order puts first.
class HidePriceBox : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    // The whole widget, including the second line of a wrapped caption, toggles the box, not only
    // the area the style would report.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    // The painter draws the square centred vertically on the side the style picks from the box's
    // direction. The caption wraps in the rest of the width, and a focus frame is drawn around the
    // text actually drawn.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        QRect square = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, this);
        // Centres the square vertically: a 28-pixel box with a 13-pixel square puts its top at (28
        // - 13) / 2 = 7.
        square.moveTop((height() - square.height()) / 2);
        QStyleOptionButton box = opt;
        box.rect = square;
        p.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QRect textRect = rect();
        // The caption keeps a gap of 3 pixels (right to left) or 4 pixels (left to right) from the
        // square.
        if (rtl)
            textRect.setRight(square.left() - 3);
        else
            textRect.setLeft(square.right() + 4);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        // AlignAbsolute makes AlignRight and AlignLeft mean the physical sides, so the caption
        // hugs the square whatever the direction.
        const int align = Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        // The bounding rectangle of the wrapped text is taken before drawing, so the focus frame
        // can enclose only the text, widened by one pixel on each side.
        const QRect used = p.boundingRect(textRect, align | Qt::TextWordWrap, text());
        p.drawText(textRect, align | Qt::TextWordWrap, text());
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = used.adjusted(-1, 0, 1, 0);
            p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }
};

// A panel with no parent widget falls back to the application font. This ambient font is the Font
// default in both loading and saving.
QFont ambientFontOf(const QWidget* w)
{
    return w->parentWidget() ? w->parentWidget()->font() : QApplication::font();
}

} // namespace

// column must be 0 to 6, an index into Columns.
QString ItemDetails::columnCaption(int column, bool arabic)
{
    return arabic ? QString::fromUtf8(Columns[column].arabic) : QString::fromLatin1(Columns[column].english);
}

QString ItemDetails::detailsToolTip(bool arabic)
{
    return arabic ? QStringLiteral("تفاصيل...") : QStringLiteral("Details...");
}

QString ItemDetails::hidePriceCaption(bool arabic)
{
    return arabic ? QStringLiteral("إخفاء سعر الصنف ") : QStringLiteral("Hide prices");
}

// The constructor builds the panel open and in the Arabic layout. InitProperties or ReadProperties
// then apply the host window's direction.
ItemDetails::ItemDetails(QWidget* parent) : QWidget(parent)
{
    // The panel places its parts itself, by the language; a direction inherited from the host window
    // would mirror none of them and only confuse the labels' alignment.
    setLayoutDirection(Qt::LeftToRight);
    // setLayoutDirection sets this attribute, and clearing it lets changeEvent, which tests it,
    // treat only a direction set on the panel later as a RightToLeft change.
    setAttribute(Qt::WA_SetLayoutDirection, false);

    m_check1 = new QToolButton(this);
    m_check1->setObjectName(QStringLiteral("Check1"));
    // The details box is checkable and starts ticked, meaning open. This matches the open width
    // set below and the Docking default of 1 used in storage.
    m_check1->setCheckable(true);
    m_check1->setChecked(true);
    m_check1->setIcon(detailsPicture());
    m_check1->setIconSize(QSize(14, 16));
    // The drawn pointer shows over the details box only.
    m_check1->setCursor(detailsPointer());
    // A click takes the focus, as a check box's does, so that the Tab sent afterwards moves it on.
    m_check1->setFocusPolicy(Qt::StrongFocus);

    // The frame is the parent of every label and of the hide-price box, so their geometry is in
    // the frame's coordinates. When folded, the frame lies past the panel's width and is clipped
    // away.
    m_frameDetails = new QFrame(this);
    m_frameDetails->setObjectName(QStringLiteral("FrameDetails"));
    m_frameDetails->setFrameStyle(QFrame::NoFrame);
    // A click on the frame or its labels is theirs, not a click on the panel's own surface.
    m_frameDetails->setAttribute(Qt::WA_NoMousePropagation);

    // The labels and the hide-price box keep the font they were designed with until Font is set: the
    // application's family at 8 points, at which every caption fits its column.
    QFont designed = QApplication::font().resolve(QApplication::font());
    // Only the size is fixed here; every other attribute comes from the application font.
    designed.setPointSizeF(8);

    // In the right-to-left layout, the box sits at 30 to 1140 twips, left of the Location column,
    // which starts at 1245.
    m_chkHidePrice = new HidePriceBox(m_frameDetails);
    m_chkHidePrice->setObjectName(QStringLiteral("ChkHidePrice"));
    m_chkHidePrice->setGeometry(twipsRect(30, 60, 1110, 420));
    m_chkHidePrice->setFont(designed);

    // These names follow the order of Columns, so m_values[i] is the value under column i.
    static const char* const valueNames[7] = {"lblAvailable",  "lblPrice",       "lblLeastPrice",
                                              "lblWholePrice", "lblMarketPrice", "lblCostPrice",
                                              "lblLoc"};
    for (int i = 0; i < 7; ++i) {
        const Column& c = Columns[i];
        // The lambda captures the current column by reference and builds one label with that
        // column's place, width and background.
        auto makeLabel = [&](const QString& name, double top, const QColor& text) {
            auto* l = new QLabel(m_frameDetails);
            l->setObjectName(name);
            l->setGeometry(twipsRect(c.left, top, c.width, RowHeight));
            l->setAlignment(Qt::AlignCenter);
            l->setAutoFillBackground(true);
            QPalette pal = l->palette();
            pal.setColor(QPalette::Window, c.background);
            pal.setColor(QPalette::WindowText, text);
            l->setPalette(pal);
            l->setFont(designed);
            l->setLayoutDirection(Qt::RightToLeft);
            return l;
        };
        // Captions are black in the upper row, and values are blue in the lower row on the same
        // background.
        m_label1[i] = makeLabel(QStringLiteral("Label1_%1").arg(i), CaptionTop, Qt::black);
        m_values[i] = makeLabel(QString::fromLatin1(valueNames[i]), ValueTop, QColor(0, 0, 255));
        // Location starts empty and the other six values start at "0". These are the same defaults
        // that ReadProperties and WriteProperties use.
        m_values[i]->setText(i == 6 ? QString() : QStringLiteral("0"));
        m_label1[i]->setText(columnCaption(i, true));
    }
    m_check1->setToolTip(detailsToolTip(true));
    m_chkHidePrice->setText(hidePriceCaption(true));
    m_chkHidePrice->setLayoutDirection(Qt::RightToLeft);

    // The click handling of both boxes runs whenever their value changes, by the user or by code.
    connect(m_check1, &QToolButton::toggled, this, [this] { Check1_Click(); });
    // Toggling the hide-price box only raises ChkChange, including when ReadProperties or
    // setHiddenPrice changes it.
    connect(m_chkHidePrice, &QCheckBox::toggled, this, [this] { ChkHidePrice_Click(); });

    // As laid out for the Arabic reading order: the box at the left edge, the frame after it.
    placeBoxAndFrame(0, BoxWidthTwips);
    // The guard keeps the resize rule from running again for the panel's own resize.
    m_resizing = true;
    resize(twipsToPixels(OpenWidthTwips), twipsToPixels(HeightTwips));
    m_resizing = false;
}

ItemDetails::~ItemDetails() = default;

// ---- places and sizes

void ItemDetails::placeBoxAndFrame(double boxLeft, double frameLeft)
{
    // Both parts span the full height from the top. The box is 270 twips wide and the frame is
    // 10080 twips wide.
    m_check1->setGeometry(twipsRect(boxLeft, 0, BoxWidthTwips, HeightTwips));
    m_frameDetails->setGeometry(twipsRect(frameLeft, 0, FrameWidthTwips, HeightTwips));
}

// A ticked details box means the panel is open. Docking reports the same state as 1 or 0.
bool ItemDetails::ticked() const
{
    return m_check1->isChecked();
}

void ItemDetails::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Without this guard, the resize below would call resizeEvent again and loop.
    if (m_resizing) return;
    // The host cannot give the panel another size: the frame's height, and open or folded width.
    m_resizing = true;
    // Whatever size the host asks for, an open panel snaps back to 10350 by 555 twips, and a
    // folded one to 270 by 555.
    resize(twipsToPixels(ticked() ? OpenWidthTwips : FoldedWidthTwips), twipsToPixels(HeightTwips));
    m_resizing = false;
}

// This runs on every toggle of the details box. Opening widens the panel to 10350 twips; folding
// narrows it to 270. ChkDocking is raised only after the new size and places are set, so a handler
// sees the final Docking and width.
void ItemDetails::Check1_Click()
{
    m_resizing = true;
    double newWidth;
    if (ticked()) {
        newWidth = FrameWidthTwips + BoxWidthTwips;
        // In the right-to-left layout, the box already sits at 0 with the frame after it at 270,
        // so nothing moves.
        if (!m_rightToLeft) placeBoxAndFrame(FrameWidthTwips, 0); // the box at the right end
    } else {
        newWidth = BoxWidthTwips;
        // The frame goes beyond the visible width; the box stays at the left edge.
        if (m_check1->x() > 0) placeBoxAndFrame(0, BoxWidthTwips);
    }
    resize(twipsToPixels(newWidth), twipsToPixels(HeightTwips));
    emit ChkDocking();
    sendTabKeystroke();
    // The guard is cleared only after the event handlers and the Tab have run, so a resize they
    // cause is left as it is.
    m_resizing = false;
}

void ItemDetails::ChkHidePrice_Click()
{
    // The panel hides nothing itself: the host hears of the wish and acts on it.
    emit ChkChange();
}

void ItemDetails::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Only a left-button release inside the panel raises Click, so a press dragged out of the
    // panel raises nothing. Clicks on the frame do not reach the panel, because it stops mouse
    // propagation.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Click();
}

void ItemDetails::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A direction set on the panel itself (a host window's mirroring pass through the control model)
    // is its RightToLeft.
    if (event->type() == QEvent::LayoutDirectionChange && testAttribute(Qt::WA_SetLayoutDirection)) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Changes to the same value are ignored, so the layout pass and propertyChanged do not
        // repeat.
        if (rtl != m_rightToLeft) setRightToLeft(rtl);
    }
}

// ---- properties

void ItemDetails::setForeColor(long color)
{
    m_foreColor = color;
    emit propertyChanged(QStringLiteral("ForeColor"));
}

// This is shared by the seven value setters. column indexes m_values as in Columns, and property
// is the name sent with propertyChanged.
void ItemDetails::setValueCaption(int column, const QString& text, const char* property)
{
    m_values[column]->setText(text);
    emit propertyChanged(QString::fromLatin1(property));
}

// The label's text is the only store of each value, so every getter reads it back from its label.
QString ItemDetails::Available() const
{
    return m_values[0]->text();
}
void ItemDetails::setAvailable(const QString& text)
{
    setValueCaption(0, text, "Available");
}
QString ItemDetails::Price() const
{
    return m_values[1]->text();
}
void ItemDetails::setPrice(const QString& text)
{
    setValueCaption(1, text, "Price");
}
QString ItemDetails::LeastPrice() const
{
    return m_values[2]->text();
}
void ItemDetails::setLeastPrice(const QString& text)
{
    setValueCaption(2, text, "LeastPrice");
}
QString ItemDetails::WholePrice() const
{
    return m_values[3]->text();
}
void ItemDetails::setWholePrice(const QString& text)
{
    setValueCaption(3, text, "WholePrice");
}
QString ItemDetails::MarketPrice() const
{
    return m_values[4]->text();
}
void ItemDetails::setMarketPrice(const QString& text)
{
    setValueCaption(4, text, "MarketPrice");
}
QString ItemDetails::CostPrice() const
{
    return m_values[5]->text();
}
void ItemDetails::setCostPrice(const QString& text)
{
    setValueCaption(5, text, "CostPrice");
}
QString ItemDetails::Location() const
{
    return m_values[6]->text();
}
void ItemDetails::setLocation(const QString& text)
{
    setValueCaption(6, text, "Location");
}

// In the right-to-left layout, the box is always at 0 and the frame at 270. In the left-to-right
// layout, an open panel puts the frame at 0 and the box at 10080. A folded one keeps the box at 0.
void ItemDetails::setRightToLeft(bool on)
{
    m_rightToLeft = on;
    emit propertyChanged(QStringLiteral("RightToLeft"));
    if (on)
        placeBoxAndFrame(0, BoxWidthTwips);
    else if (ticked())
        placeBoxAndFrame(FrameWidthTwips, 0);
    else
        placeBoxAndFrame(0, BoxWidthTwips);

    const Qt::LayoutDirection direction = on ? Qt::RightToLeft : Qt::LeftToRight;
    // The frame's contents mirrored within it for a left-to-right reader.
    const auto across = [on](double left, double width) { return on ? left : FrameWidthTwips - (left + width); };
    for (int i = 0; i < 7; ++i) {
        const Column& c = Columns[i];
        m_label1[i]->setGeometry(twipsRect(across(c.left, c.width), CaptionTop, c.width, RowHeight));
        m_values[i]->setGeometry(twipsRect(across(c.left, c.width), ValueTop, c.width, RowHeight));
        m_label1[i]->setLayoutDirection(direction);
        m_label1[i]->setAlignment(Qt::AlignCenter);
        // The captions switch to Arabic when on and to English otherwise. The tool tip and
        // hide-price caption below follow the same choice.
        m_label1[i]->setText(columnCaption(i, on));
    }
    m_check1->setToolTip(detailsToolTip(on));
    m_chkHidePrice->setText(hidePriceCaption(on));
    // The sale price keeps its own reading order.
    for (int i : {0, 2, 3, 4, 5, 6})
        m_values[i]->setLayoutDirection(direction);
    // Right to left puts the square at the right of the caption, and the box at the frame's left side.
    m_chkHidePrice->setLayoutDirection(direction);
    // For left to right, the box moves to 10080 - 1140 = 8940 twips, the frame's right end.
    m_chkHidePrice->setGeometry(twipsRect(across(30, 1110), 60, 1110, 420));
}

short ItemDetails::HiddenPrice() const
{
    return m_chkHidePrice->isChecked() ? 1 : 0;
}

void ItemDetails::setHiddenPrice(short value)
{
    // For example, 2 raises error 380, leaving the box and its enabled state unchanged and sending
    // no propertyChanged.
    if (value != 0 && value != 1) throw platform::Error(InvalidPropertyValue);
    // setChecked toggles, and so raises ChkChange, only when the value differs from the current
    // one.
    m_chkHidePrice->setChecked(value == 1);
    emit propertyChanged(QStringLiteral("HiddenPrice"));
}

bool ItemDetails::HiddenPriceEnabled() const
{
    return m_chkHidePrice->isEnabled();
}

void ItemDetails::setHiddenPriceEnabled(bool on)
{
    m_chkHidePrice->setEnabled(on);
    emit propertyChanged(QStringLiteral("HiddenPriceEnabled"));
}

void ItemDetails::setFontProperty(const QFont& f)
{
    // Resolving against the application font fills in every attribute the given font leaves unset.
    const QFont own = f.resolve(QApplication::font());
    setFont(own);
    // The labels and the hide-price box were given fonts of their own, so each is set explicitly
    // instead of relying on inheritance from the panel.
    for (int i = 0; i < 7; ++i) {
        m_values[i]->setFont(own);
        m_label1[i]->setFont(own);
    }
    m_chkHidePrice->setFont(own);
    emit propertyChanged(QStringLiteral("Font"));
}

short ItemDetails::Docking() const
{
    return ticked() ? 1 : 0;
}

void ItemDetails::setDocking(short value)
{
    if (value != 0 && value != 1) throw platform::Error(InvalidPropertyValue);
    m_check1->setChecked(value == 1); // folds or opens only when the value changes
    // propertyChanged is emitted even when the value was already set.
    emit propertyChanged(QStringLiteral("Docking"));
}

void ItemDetails::setEnabledProperty(bool on)
{
    // Disabling the panel also disables the details box, the labels and the hide-price box.
    QWidget::setEnabled(on);
    emit propertyChanged(QStringLiteral("Enabled"));
}

void ItemDetails::Refresh()
{
    // repaint draws at once rather than scheduling a later update.
    repaint();
}

// ---- late binding

int ItemDetails::dispIdOf(const QString& member)
{
    // This is a case-insensitive linear search: "price" and "PRICE" both give DispPrice. A name
    // not in Members gives 0.
    for (const MemberEntry& e : Members)
        if (member.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) return e.dispId;
    return 0;
}

QVariant ItemDetails::getByDispId(int dispId) const
{
    // ForeColor, HiddenPrice and Docking are wrapped with fromValue, so the variant carries long
    // or short rather than int. Refresh has no case here and so raises the error below.
    switch (dispId) {
    case DispForeColor:
        return QVariant::fromValue<long>(ForeColor());
    case DispPrice:
        return Price();
    case DispLeastPrice:
        return LeastPrice();
    case DispWholePrice:
        return WholePrice();
    case DispMarketPrice:
        return MarketPrice();
    case DispCostPrice:
        return CostPrice();
    case DispRightToLeft:
        return RightToLeft();
    case DispHiddenPrice:
        return QVariant::fromValue<short>(HiddenPrice());
    case DispHiddenPriceEnabled:
        return HiddenPriceEnabled();
    case DispFont:
        return Font();
    case DispLocation:
        return Location();
    case DispDocking:
        return QVariant::fromValue<short>(Docking());
    case DispEnabled:
        return Enabled();
    case DispAvailable:
        return Available();
    default:
        // This is the no-such-property error, 438 as the class declaration states.
        throw platform::Error(ErrNoSuchProperty);
    }
}

void ItemDetails::putByDispId(int dispId, const QVariant& value)
{
    switch (dispId) {
    case DispForeColor:
        // The variant is read as a 64-bit integer and then narrowed to long.
        return setForeColor(static_cast<long>(value.toLongLong()));
    case DispPrice:
        return setPrice(value.toString());
    case DispLeastPrice:
        return setLeastPrice(value.toString());
    case DispWholePrice:
        return setWholePrice(value.toString());
    case DispMarketPrice:
        return setMarketPrice(value.toString());
    case DispCostPrice:
        return setCostPrice(value.toString());
    case DispRightToLeft:
        return setRightToLeft(value.toBool());
    case DispHiddenPrice:
        return setHiddenPrice(static_cast<short>(value.toInt()));
    case DispHiddenPriceEnabled:
        return setHiddenPriceEnabled(value.toBool());
    case DispFont:
        return setFontProperty(value.value<QFont>());
    case DispLocation:
        return setLocation(value.toString());
    case DispDocking:
        return setDocking(static_cast<short>(value.toInt()));
    case DispEnabled:
        return setEnabledProperty(value.toBool());
    case DispAvailable:
        return setAvailable(value.toString());
    default:
        throw platform::Error(ErrNoSuchProperty);
    }
}

QVariant ItemDetails::invokeByDispId(int dispId)
{
    // Refresh is the only method. Invoking any other identifier reads it as a property and returns
    // its value.
    if (dispId == DispRefresh) {
        Refresh();
        return {};
    }
    return getByDispId(dispId);
}

// The handler runs in context's thread. Qt drops the connection when context is destroyed.
QMetaObject::Connection ItemDetails::connectEvent(int eventDispId, QObject* context,
                                                  std::function<void()> handler)
{
    switch (eventDispId) {
    case DispClickEvent:
        return connect(this, &ItemDetails::Click, context, handler);
    case DispChkDockingEvent:
        return connect(this, &ItemDetails::ChkDocking, context, handler);
    case DispChkChangeEvent:
        return connect(this, &ItemDetails::ChkChange, context, handler);
    default:
        throw platform::Error(ErrNoSuchProperty);
    }
}

// ---- storage

bool ItemDetails::hostRightToLeft() const
{
    return hostWindowProperty(this, "RightToLeft").toBool();
}

void ItemDetails::InitProperties()
{
    // This resets the colour to 0, the same default storage uses.
    m_foreColor = 0;
    // A size of its own is taken back at once by the resize rule.
    resize(twipsToPixels(FrameWidthTwips + 30), twipsToPixels(HeightTwips + 30));
    // Unlike loading, creation takes its direction only from the host window.
    setRightToLeft(hostRightToLeft());
    // This sets the panel's own font without emitting propertyChanged.
    setFont(ambientFontOf(this).resolve(QApplication::font()));
}

void ItemDetails::ReadProperties(const PropertyBag& bag)
{
    // The values are written straight into their labels, so loading raises no propertyChanged.
    m_foreColor = static_cast<long>(bag.readProperty(QStringLiteral("ForeColor"), 0).toLongLong());
    m_values[6]->setText(bag.readProperty(QStringLiteral("Location"), QString()).toString());
    m_values[0]->setText(bag.readProperty(QStringLiteral("Available"), QStringLiteral("0")).toString());
    m_values[1]->setText(bag.readProperty(QStringLiteral("Price"), QStringLiteral("0")).toString());
    m_values[2]->setText(bag.readProperty(QStringLiteral("LeastPrice"), QStringLiteral("0")).toString());
    m_values[3]->setText(bag.readProperty(QStringLiteral("WholePrice"), QStringLiteral("0")).toString());
    m_values[4]->setText(bag.readProperty(QStringLiteral("MarketPrice"), QStringLiteral("0")).toString());
    m_values[5]->setText(bag.readProperty(QStringLiteral("CostPrice"), QStringLiteral("0")).toString());
    m_rightToLeft = bag.readProperty(QStringLiteral("RightToLeft"), false).toBool();
    // Restoring the value runs the box's click handling when it changes.
    m_chkHidePrice->setChecked(bag.readProperty(QStringLiteral("HiddenPrice"), 0).toInt() == 1);
    // The enabled state is restored after the checked state, so a disabled box is still restored
    // ticked.
    m_chkHidePrice->setEnabled(bag.readProperty(QStringLiteral("HiddenPriceEnabled"), true).toBool());
    // The panel speaks the host window's language, whatever the stored flag says.
    setRightToLeft(hostRightToLeft());
    // The stored font, or the ambient one when none is stored, is completed from the application
    // font.
    setFont(bag.readProperty(QStringLiteral("Font"), ambientFontOf(this))
                .value<QFont>()
                .resolve(QApplication::font()));
    // Docking is restored after the layout direction, so when the value changes, Check1_Click
    // places the box for the host's direction, resizes, raises ChkDocking and sends the Tab.
    m_check1->setChecked(bag.readProperty(QStringLiteral("Docking"), 1).toInt() == 1);
    // The panel's own enabled state comes last, after every constituent has been set.
    QWidget::setEnabled(bag.readProperty(QStringLiteral("Enabled"), true).toBool());
}

void ItemDetails::WriteProperties(PropertyBag& bag) const
{
    // Every default here matches the one ReadProperties uses, so a value written and read back
    // comes out the same.
    bag.writeProperty(QStringLiteral("ForeColor"), qlonglong(m_foreColor), qlonglong(0));
    bag.writeProperty(QStringLiteral("Available"), Available(), QStringLiteral("0"));
    bag.writeProperty(QStringLiteral("Price"), Price(), QStringLiteral("0"));
    bag.writeProperty(QStringLiteral("LeastPrice"), LeastPrice(), QStringLiteral("0"));
    bag.writeProperty(QStringLiteral("WholePrice"), WholePrice(), QStringLiteral("0"));
    bag.writeProperty(QStringLiteral("MarketPrice"), MarketPrice(), QStringLiteral("0"));
    bag.writeProperty(QStringLiteral("CostPrice"), CostPrice(), QStringLiteral("0"));
    // The flag is saved, but loading replaces it with the host window's direction.
    bag.writeProperty(QStringLiteral("RightToLeft"), m_rightToLeft, false);
    bag.writeProperty(QStringLiteral("HiddenPrice"), int(HiddenPrice()), 0);
    bag.writeProperty(QStringLiteral("HiddenPriceEnabled"), HiddenPriceEnabled(), true);
    // The ambient font is also the default ReadProperties uses when no font is stored.
    bag.writeProperty(QStringLiteral("Font"), Font(), ambientFontOf(this));
    bag.writeProperty(QStringLiteral("Location"), Location(), QString());
    bag.writeProperty(QStringLiteral("Docking"), int(Docking()), 1);
    bag.writeProperty(QStringLiteral("Enabled"), isEnabled(), true);
}

// ---- placing a panel

ItemDetails* placeItemDetails(QWidget* parent, double leftTwips, double topTwips)
{
    // The panel is held in a unique_ptr so that, if InitProperties fails, it is destroyed and
    // nothing stays on the parent.
    auto panel = std::make_unique<ItemDetails>(parent);
    panel->move(twipsToPixels(leftTwips), twipsToPixels(topTwips));
    panel->InitProperties();
    panel->show();
    // The panel is released only after it has been set up and shown, so the caller gets a working
    // panel.
    return panel.release();
}

ItemDetails* placeItemDetails(Form& form, const QString& name, double leftTwips, double topTwips,
                              Container in)
{
    // The panel has no parent of its own; the form places it through the CustomControl added
    // below.
    auto* panel = new ItemDetails(nullptr);
    CustomControl::Traits traits;
    traits.rightToLeft = true;
    auto* control = form.add<CustomControl>(name, in, QStringLiteral("ItemDetails"), panel, traits);
    panel->InitProperties();
    // After InitProperties has read the host's direction, the control takes the panel's
    // RightToLeft.
    control->setRightToLeft(panel->RightToLeft());
    // The control's size follows Docking: 10350 by 555 twips open, or 270 by 555 folded.
    control->move(leftTwips, topTwips,
                  panel->Docking() ? ItemDetails::OpenWidthTwips : ItemDetails::FoldedWidthTwips,
                  ItemDetails::HeightTwips);
    return panel;
}

} // namespace goodspane
