// A modem played by a pseudo-terminal: the program under test opens the terminal's device as its
// serial port; the test hears what was sent there and answers through the master side. Everything
// runs on the test's thread, through the event loop.
#pragma once

#include <QByteArray>
#include <QSocketNotifier>
#include <QString>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace testkit {

class PtyModem
{
public:
    PtyModem()
    {
        termios raw{};
        cfmakeraw(&raw);
        char name[128] = {};
        if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) return;
        m_device = QString::fromLocal8Bit(name);
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { hearAll(); });
    }
    ~PtyModem()
    {
        m_notifier.reset();
        if (m_master >= 0) ::close(m_master);
        if (m_slave >= 0) ::close(m_slave);
    }
    PtyModem(const PtyModem&) = delete;
    PtyModem& operator=(const PtyModem&) = delete;

    bool ok() const { return m_master >= 0; }
    // The device the program opens (the slave side; kept open here too, so that it outlives the
    // program's port).
    const QString& device() const { return m_device; }
    // Everything the program sent so far.
    const QByteArray& heard() const { return m_heard; }
    // Called after each piece the program sent.
    std::function<void(PtyModem&)> onHeard;

    // Answers the program.
    void say(const QByteArray& text) { (void)::write(m_master, text.constData(), size_t(text.size())); }
    // Reads what is waiting now (the notifier would read it later).
    void hearAll()
    {
        char buf[256];
        bool got = false;
        for (;;) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0) break;
            m_heard.append(buf, n);
            got = true;
        }
        if (got && onHeard) onHeard(*this);
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_device;
    QByteArray m_heard;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace testkit
