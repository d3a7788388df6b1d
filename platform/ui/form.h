// Form: the base of every window (load and activation hooks, modal and modeless showing, unloading,
// caption, the Tag result, twips geometry, the controls in index order) and the screen's size.
#pragma once

#include "control.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <utility>

class QEventLoop;
class QMenuBar;

namespace platform::ui {

class Menu;

// A window. Each window of the system is a class deriving from Form that creates its controls in its
// constructor, in the window's index order, with twips geometry:
//
//     class FrmSample : public Form {
//     public:
//         FrmSample() : Form(QStringLiteral("FrmSample")) {
//             setClientSize(4800, 2400);
//             setCaption(QStringLiteral("الحساب"));
//             Label1 = add<Label>(QStringLiteral("Label1"));
//             Label1->move(2400, 240, 2160, 285);
//             CmdOk = add<CommandButton>(QStringLiteral("CmdOk"));
//             CmdOk->onClick = [this] { setTag(QStringLiteral("1")); hide(); };
//         }
//     protected:
//         void onLoad() override { ... }      // the window's load code
//         void onActivate() override { ... }  // the window's activation code
//     private:
//         Label* Label1;
//         CommandButton* CmdOk;
//     };
//
//     FrmSample f;
//     f.showModal();          // loads, shows, activates; returns when hidden
//     QString result = f.tag();
//
// Life cycle:
// - load() runs onLoad() once, before the first show (showModal/showModeless call it). A window
//   that code uses before showing (to hand it values) may call load() itself.
// - onActivate() runs each time the window is shown (hidden -> shown), and again when one of our own
//   forms shown modally over it is hidden; it does not run after a message box or input box, although
//   Qt activates the window again after those.
// - showModal() is application-modal and returns when the window is hidden or unloaded.
// - unload() asks onQueryUnload (which may cancel), runs onUnload, hides the window and marks it
//   unloaded; the next show loads it again (running onLoad again). Unloading never deletes the
//   object: its owner does (windows are usually members or locals of the code that shows them).
//   Closing the window with its title bar's close button unloads it.
//
// Geometry: left/top/outerWidth/outerHeight are the window's outer rectangle in twips (the classic
// Left/Top/Width/Height); the client area (scaleWidth x scaleHeight) is the outer size less a fixed
// border allowance that depends on the border style (so windows look alike on every desktop and
// offscreen). Controls directly on the form are placed in client coordinates.
class Form : public QDialog
{
    Q_OBJECT
public:
    enum BorderStyle {
        bsNone = 0,
        bsFixedSingle = 1,
        bsSizable = 2,
        bsFixedDialog = 3,
        bsFixedToolWindow = 4,
        bsSizableToolWindow = 5
    };

    explicit Form(const QString& name, QWidget* parent = nullptr);
    ~Form() override;

    const QString& name() const { return m_name; }

    // --- life cycle ---
    void load();
    bool isLoaded() const { return m_loaded; }
    // Shows the window application-modal and returns when it is hidden. In test mode the next
    // callback queued with TestDriver::onModal acts on it (see test_driver.h).
    void showModal();
    void showModeless();
    // Unloads the window; false when onQueryUnload cancelled.
    bool unload();
    // True while the window runs its modal loop.
    bool inModalLoop() const { return m_loop != nullptr; }

    // --- texts and result ---
    QString caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }
    // The text result through which a modal window hands back what the user chose.
    const QString& tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    // --- geometry in twips ---
    double left() const { return m_left; }
    double top() const { return m_top; }
    double outerWidth() const;
    double outerHeight() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setOuterWidth(double twips);
    void setOuterHeight(double twips);
    void moveTo(double left, double top);
    void moveTo(double left, double top, double width, double height); // outer size
    // The client area, where controls directly on the form lie.
    double scaleWidth() const { return m_clientWidth; }
    double scaleHeight() const { return m_clientHeight; }
    void setClientSize(double width, double height);
    BorderStyle borderStyle() const { return m_borderStyle; }
    // Sets the border style; the client size stays, the outer size follows the border allowance.
    void setBorderStyle(BorderStyle style);
    // Border allowance in twips (outer minus client) for the current border style and menu bar.
    double frameWidth() const;
    double frameHeight() const;
    // Places the window in the middle of the screen (outer size, fractions kept).
    void centerOnScreen();

    // --- right to left and keyboard ---
    bool rightToLeft() const { return m_rightToLeft; }
    // The form's own flag: title, menu bar and message direction. Controls keep their own flags.
    void setRightToLeft(bool rtl);
    // When on, the form's onKeyDown/onKeyPress/onKeyUp see keys before the control with the focus.
    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on) { m_keyPreview = on; }

    // --- controls ---
    // Creates a control of kind T on the form, in a frame/picture box, or on an SSTab page:
    //     auto* b = add<CommandButton>("CmdSave");
    //     auto* c = add<CheckBox>("Check1", Frame1);
    //     auto* t = add<TextBox>("Text2", SSTab1->page(1));
    // Extra arguments go to T's constructor after the ControlInit. Controls are kept in index order
    // (the order of creation). A name already used (with the same index) raises error 360.
    template <class T, class... Args> T* add(const QString& name, Container in = {}, Args&&... args)
    {
        return new T(ControlInit{this, name, -1, in}, std::forward<Args>(args)...);
    }
    // One element of a control array: the same name with an index.
    template <class T, class... Args>
    T* addItem(const QString& name, int index, Container in = {}, Args&&... args)
    {
        return new T(ControlInit{this, name, index, in}, std::forward<Args>(args)...);
    }
    // Every control in index order (menus included, as the classic Controls collection held them).
    const QList<Control*>& controls() const { return m_controls; }
    int controlCount() const { return int(m_controls.size()); }
    // A control by name (and index for arrays); nullptr when missing.
    Control* control(const QString& name, int index = -1) const;
    template <class T> T* controlAs(const QString& name, int index = -1) const
    {
        return qobject_cast<T*>(control(name, index));
    }
    // The elements of a control array, by increasing index.
    QList<Control*> controlArray(const QString& name) const;
    // Shows a menu at a point in twips of the client area (the mouse position when x or y is
    // negative); defaultItem is shown in bold. Returns when the menu closes and its item's onClick
    // ran.
    void popupMenu(Menu* menu, double x = -1, double y = -1, Menu* defaultItem = nullptr);
    // The client-area widget that controls directly on the form are parented to.
    QWidget* clientArea() const { return m_client; }

    // The window shown last by showModal or showModeless that is still visible, or nullptr.
    static Form* activeForm();

protected:
    virtual void onLoad() {}
    virtual void onActivate() {}
    // cancel = true keeps the window loaded. closing is true when the user closed the window.
    virtual void onQueryUnload(bool& cancel, bool closing) {}
    virtual void onUnload() {}
    virtual void onResize() {}
    // Keys of the whole window (before the controls when keyPreview is on).
    virtual void onKeyDown(int& keyCode, int shift) {}
    virtual void onKeyPress(int& keyAscii) {}
    virtual void onKeyUp(int& keyCode, int shift) {}

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

public:
    void setVisible(bool visible) override;
    // Runs the activation hook now (the modal machinery and tests use it).
    void activate();

private:
    friend class Control;
    friend class Menu;
    friend class TestDriver;
    void registerControl(Control* c);
    void unregisterControl(Control* c);
    void addMenuTitle(Menu* m);
    void updateMenuBar();
    void applyGeometry();
    void layoutClient();
    bool previewKeyDown(int& keyCode, int shift);
    bool previewKeyPress(int& keyAscii);
    bool previewKeyUp(int& keyCode, int shift);
    bool handleDefaultCancel(int keyCode);

    QString m_name;
    QString m_tag;
    bool m_loaded = false;
    bool m_rightToLeft = false;
    bool m_keyPreview = false;
    bool m_inUnload = false;
    BorderStyle m_borderStyle = bsFixedDialog;
    double m_left = 0, m_top = 0;
    double m_clientWidth = 4800, m_clientHeight = 3600;
    QWidget* m_client;
    QMenuBar* m_menuBar = nullptr;
    QList<Control*> m_controls;
    QList<Menu*> m_menuTitles;
    QEventLoop* m_loop = nullptr;
    QPointer<Form> m_returnTo;
};

// The screen's size in twips (the primary screen; 1024 x 768 pixels when there is none).
double screenWidthTwips();
double screenHeightTwips();

// Grabs a window or control as it is drawn, laid out first if never shown; saves it as PNG.
QImage grabWidget(QWidget* widget);
bool grabToPng(QWidget* widget, const QString& fileName);

} // namespace platform::ui
