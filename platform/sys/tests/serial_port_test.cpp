// The serial port over a pseudo-terminal: sending, the waiting count, taking and discarding input,
// the line settings, and the errors of a port that cannot be opened or is not open.
#include "platform/sys/serial_port.h"

#include "platform/core/error.h"
#include "pty_modem.h"
#include "testkit/testkit.h"

#include <QTest>
#include <gtest/gtest.h>

using platform::SerialPort;

namespace {

struct MappedPort
{
    MappedPort(int n, const QString& device) : n(n) { platform::setSerialPortDevice(n, device); }
    ~MappedPort() { platform::setSerialPortDevice(n, {}); }
    int n;
};

} // namespace

TEST(SerialPort, TalksToAModemOnAPseudoTerminal)
{
    testkit::PtyModem modem;
    ASSERT_TRUE(modem.ok());
    MappedPort mapped(3, modem.device());
    SerialPort port;
    port.setCommPort(3);
    port.setSettings(QStringLiteral("300,N,8,1"));
    port.setInputLen(0);
    port.setPortOpen(true); // a pseudo-terminal has no modem-control lines: passed over
    ASSERT_TRUE(port.portOpen());
    EXPECT_EQ(testkit::errorOf([&] { port.setCommPort(2); }), 8005);

    port.output(QStringLiteral("ATZ\r"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return modem.heard() == "ATZ\r"; }, 5000));

    modem.say("stale");
    EXPECT_TRUE(QTest::qWaitFor([&] { return port.inBufferCount() == 5; }, 5000));
    port.setInBufferCount(0);
    EXPECT_EQ(port.inBufferCount(), 0);

    int notices = 0;
    QObject::connect(&port, &SerialPort::received, [&] { ++notices; });
    modem.say("OK\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return port.inBufferCount() == 4; }, 5000));
    EXPECT_GE(notices, 1);
    port.setInputLen(1);
    EXPECT_EQ(port.input(), QStringLiteral("O"));
    port.setInputLen(0);
    EXPECT_EQ(port.input(), QStringLiteral("K\r\n"));
    EXPECT_EQ(port.input(), QString());

    port.setPortOpen(false);
    EXPECT_FALSE(port.portOpen());
    port.setPortOpen(false); // closing a closed port does nothing
}

TEST(SerialPort, Errors)
{
    MappedPort mapped(4, QStringLiteral("/nonexistent/ttyQ9"));
    SerialPort port;
    port.setCommPort(4);
    EXPECT_EQ(testkit::errorOf([&] { port.setPortOpen(true); }), 8010);
    EXPECT_FALSE(port.portOpen());
    EXPECT_EQ(testkit::errorOf([&] { port.output(QStringLiteral("ATH\r")); }), 8012);
    EXPECT_EQ(testkit::errorOf([&] { port.inBufferCount(); }), 8012);
    EXPECT_EQ(testkit::errorOf([&] { port.input(); }), 8012);
    EXPECT_EQ(testkit::errorOf([&] { port.setCommPort(0); }), 8002);
    for (const char* bad : {"300,N,8", "fast,N,8,1", "300,X,8,1", "300,N,9,1", "300,N,8,3"})
        EXPECT_EQ(testkit::errorOf([&] { port.setSettings(QString::fromLatin1(bad)); }), 380) << bad;
    port.setSettings(QStringLiteral("9600,e,7,2"));
    EXPECT_EQ(port.settings(), QStringLiteral("9600,e,7,2"));
}

TEST(SerialPort, PortNumbersMapToDevices)
{
    // Without a mapping every number names a serial device of the machine.
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(platform::serialPortDevice(n).startsWith(QStringLiteral("/dev/"))) << n;
    platform::setSerialPortDevice(2, QStringLiteral("/dev/pts/77"));
    EXPECT_EQ(platform::serialPortDevice(2), QStringLiteral("/dev/pts/77"));
    platform::setSerialPortDevice(2, {});
    EXPECT_NE(platform::serialPortDevice(2), QStringLiteral("/dev/pts/77"));
}
