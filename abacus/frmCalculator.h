// frmCalculator: the on-screen calculator window, its self-drawn keypad and its settings.
#pragma once

#include "abacus/calc_engine.h"
#include "abacus/calc_keypad.h"

#include <QWidget>

class QLabel;

namespace abacus {

// What the command line asks for: the whole argument text "A" (exactly) gives Arabic, any other
// text English, and no text nothing at all.
enum class StartLanguage { None, Arabic, English };
StartLanguage startLanguage(const QString& argumentText);

class frmCalculator : public QWidget
{
    Q_OBJECT
public:
    // Builds and loads the window: Arabic right-to-left or English. `programName` is the
    // application name under which the window position is kept (the running program's file name
    // without extension unless given).
    explicit frmCalculator(bool arabic, const QString& programName = QString(), QWidget* parent = nullptr);

    // Keeps the window above the others and shows it where it was placed without activating it;
    // the keypad then has the keyboard focus whenever the window is made active.
    void showOnTop();

    // The running program's file name without extension.
    static QString defaultProgramName();
    // The application name that keeps the colour whatever the program file is called.
    static QString colourAppName() { return QStringLiteral("TallexAbacus"); }

    QLabel* lblDisp() const { return m_lblDisp; }
    QWidget* Image1() const { return m_image1; }
    const KeyRects& keyRects() const { return m_keyRects; }
    int pressedKey() const { return m_pressedKey; }
    int colourIndex() const { return m_colourIndex; }
    const CalcEngine& engine() const { return m_engine; }
    // A key's rectangle as a QRect of client pixels.
    QRect keyRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void lblDisp_Click();
    void Image1_Click();
    void LayoutKeys();
    void DrawKey(int index, bool pressed);
    void DoKey(int index);
    void setBackColour(int index);
    int toPixelsX(int twips) const;
    int toPixelsY(int twips) const;

    QString m_programName;
    QLabel* m_lblDisp = nullptr;
    QWidget* m_image1 = nullptr;
    CalcEngine m_engine;
    KeyRects m_keyRects{};
    int m_pressedKey = -1;
    int m_colourIndex = 1;
    int m_twipsX = 15;
    int m_twipsY = 15;
};

} // namespace abacus
