// ItemDetails: the item-details panel (an item's quantity available, five prices and its location in
// one row, a hide-price box and a details box that folds the panel away or opens it).
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/control_site.h"

#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QToolButton;

namespace platform::ui {
class Form;
} // namespace platform::ui

namespace goodspane {

using platform::ui::PropertyBag;

// The host fills every value through a property; the panel computes nothing. Its captions are Arabic
// or English by RightToLeft, which it takes from the host window when created and loaded. Hosts bind
// late: by property name (the Qt properties below) or by dispatch identifier; every let and set emits
// propertyChanged with the property's name. The events Click, ChkDocking and ChkChange are signals,
// also reachable by their dispatch identifiers (connectEvent).
class ItemDetails : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(long ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(QString Price READ Price WRITE setPrice)
    Q_PROPERTY(QString LeastPrice READ LeastPrice WRITE setLeastPrice)
    Q_PROPERTY(QString WholePrice READ WholePrice WRITE setWholePrice)
    Q_PROPERTY(QString MarketPrice READ MarketPrice WRITE setMarketPrice)
    Q_PROPERTY(QString CostPrice READ CostPrice WRITE setCostPrice)
    Q_PROPERTY(bool RightToLeft READ RightToLeft WRITE setRightToLeft)
    Q_PROPERTY(short HiddenPrice READ HiddenPrice WRITE setHiddenPrice)
    Q_PROPERTY(bool HiddenPriceEnabled READ HiddenPriceEnabled WRITE setHiddenPriceEnabled)
    Q_PROPERTY(QFont Font READ Font WRITE setFontProperty)
    Q_PROPERTY(QString Location READ Location WRITE setLocation)
    Q_PROPERTY(short Docking READ Docking WRITE setDocking)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProperty)
    Q_PROPERTY(QString Available READ Available WRITE setAvailable)

public:
    enum DispId : int {
        DispForeColor = 0x6803000C,
        DispPrice = 0x6803000B,
        DispLeastPrice = 0x6803000A,
        DispWholePrice = 0x68030009,
        DispMarketPrice = 0x68030008,
        DispCostPrice = 0x68030007,
        DispRightToLeft = 0x68030006,
        DispHiddenPrice = 0x68030005,
        DispHiddenPriceEnabled = 0x68030004,
        DispFont = -512, // the standard font identifier
        DispLocation = 0x68030003,
        DispDocking = 0x68030002,
        DispEnabled = 0x68030001,
        DispRefresh = 0x60030014,
        DispAvailable = 0x68030000,
    };
    // Dispatch identifiers of the events.
    enum EventId : int { DispClickEvent = 1, DispChkDockingEvent = 2, DispChkChangeEvent = 3 };

    // Sizes in twips: the details box, the frame, and the panel open and folded.
    static constexpr double BoxWidthTwips = 270;
    static constexpr double FrameWidthTwips = 10080;
    static constexpr double HeightTwips = 555;
    static constexpr double OpenWidthTwips = BoxWidthTwips + FrameWidthTwips;
    static constexpr double FoldedWidthTwips = BoxWidthTwips;

    // The captions of the seven columns, the details box's tool tip and the hide-price caption.
    static QString columnCaption(int column, bool arabic);
    static QString detailsToolTip(bool arabic);
    static QString hidePriceCaption(bool arabic);

    explicit ItemDetails(QWidget* parent = nullptr);
    ~ItemDetails() override;

    // ---- properties
    long ForeColor() const { return m_foreColor; }
    void setForeColor(long color);
    QString Price() const;
    void setPrice(const QString& text);
    QString LeastPrice() const;
    void setLeastPrice(const QString& text);
    QString WholePrice() const;
    void setWholePrice(const QString& text);
    QString MarketPrice() const;
    void setMarketPrice(const QString& text);
    QString CostPrice() const;
    void setCostPrice(const QString& text);
    bool RightToLeft() const { return m_rightToLeft; }
    void setRightToLeft(bool on);
    // 0 not ticked, 1 ticked; any other value raises error 380.
    short HiddenPrice() const;
    void setHiddenPrice(short value);
    bool HiddenPriceEnabled() const;
    void setHiddenPriceEnabled(bool on);
    QFont Font() const { return font(); }
    void setFontProperty(const QFont& font);
    QString Location() const;
    void setLocation(const QString& text);
    // 1 open, 0 folded; any other value raises error 380.
    short Docking() const;
    void setDocking(short value);
    bool Enabled() const { return isEnabled(); }
    void setEnabledProperty(bool on);
    QString Available() const;
    void setAvailable(const QString& text);

    // ---- methods
    Q_INVOKABLE void Refresh();

    // ---- late binding by dispatch identifier; an unknown identifier raises error 438
    QVariant getByDispId(int dispId) const;
    void putByDispId(int dispId, const QVariant& value);
    QVariant invokeByDispId(int dispId);
    static int dispIdOf(const QString& member);
    // Calls handler whenever the event with this dispatch identifier is raised; error 438 for others.
    QMetaObject::Connection connectEvent(int eventDispId, QObject* context, std::function<void()> handler);

    // ---- container services
    // Creating and loading read the host window's RightToLeft: a host window without it makes them
    // fail with error 438.
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // ---- constituent controls
    QToolButton* Check1() const { return m_check1; }
    QFrame* FrameDetails() const { return m_frameDetails; }
    QCheckBox* ChkHidePrice() const { return m_chkHidePrice; }
    QLabel* Label1(int index) const { return m_label1[index]; }
    QLabel* lblAvailable() const { return m_values[0]; }
    QLabel* lblPrice() const { return m_values[1]; }
    QLabel* lblLeastPrice() const { return m_values[2]; }
    QLabel* lblWholePrice() const { return m_values[3]; }
    QLabel* lblMarketPrice() const { return m_values[4]; }
    QLabel* lblCostPrice() const { return m_values[5]; }
    QLabel* lblLoc() const { return m_values[6]; }

signals:
    void Click();
    void ChkDocking();
    void ChkChange();
    void propertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Check1_Click();
    void ChkHidePrice_Click();
    void setValueCaption(int column, const QString& text, const char* property);
    void placeBoxAndFrame(double boxLeftTwips, double frameLeftTwips);
    bool ticked() const;
    bool hostRightToLeft() const;

    QToolButton* m_check1;
    QFrame* m_frameDetails;
    QCheckBox* m_chkHidePrice;
    QLabel* m_label1[7];
    QLabel* m_values[7]; // lblAvailable, lblPrice, lblLeastPrice, lblWholePrice, lblMarketPrice,
                         // lblCostPrice, lblLoc

    long m_foreColor = 0;
    bool m_rightToLeft = true;
    // Set while the panel changes its own width, so that its resize rule stays out of the way.
    bool m_resizing = false;
};

// Places a new panel on a host widget at a position in twips and returns it; fails with error 438 (and
// places nothing) when the host window has no RightToLeft.
ItemDetails* placeItemDetails(QWidget* parent, double leftTwips, double topTwips);
// Places a new panel on a window of the control model, as control `name` (kind "ItemDetails").
ItemDetails* placeItemDetails(platform::ui::Form& form, const QString& name, double leftTwips,
                              double topTwips, platform::ui::Container in = {});

} // namespace goodspane
