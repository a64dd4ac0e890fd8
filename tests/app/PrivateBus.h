/*
 * Starts a private dbus-daemon as a child process and reads the bus address from the first line it
 * prints. Connect records the name of each connection so that the destructor can disconnect every
 * one before it kills the daemon.
 */
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

// A session bus of the test's own; each connection to it is a peer of its own.
class PrivateBus {
public:
    PrivateBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address")});
        // If the daemon fails to start or prints nothing within 30 s, address_ stays empty and
        // Started() returns false.
        if (daemon_.waitForStarted() && daemon_.waitForReadyRead(30000)) {
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        }
    }
    ~PrivateBus() {
        for (const QString& name : names_) {
            QDBusConnection::disconnectFromBus(name);
        }
        daemon_.kill();
        daemon_.waitForFinished();
    }
    bool Started() const { return !address_.isEmpty(); }
    QDBusConnection Connect(const QString& name) {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};
