// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 Orvel

#include "mqtt/mqttmessages.h"

#include <QTest>
#include <QTimeZone>

using namespace orvel;

// What the user gives (a broker address, a name) and what a publisher makes of it. The settings
// store's values are read end to end by the recorder's and the window's broker tests.
class TestMqttSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void brokerUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("host"); // empty: refused
        QTest::newRow("default port") << "mqtt://broker.lan" << 1883 << "broker.lan";
        QTest::newRow("trailing slash") << "mqtt://broker.lan/" << 1883 << "broker.lan";
        QTest::newRow("IPv6") << "mqtt://[::1]:1885" << 1885 << "::1";
        QTest::newRow("no scheme") << "broker.lan:1883" << 0 << "";
        QTest::newRow("no host") << "mqtt://:1883" << 0 << "";
        QTest::newRow("path") << "mqtt://broker.lan/orvel" << 0 << "";
        QTest::newRow("bad port") << "mqtt://broker.lan:http" << 0 << "";
        QTest::newRow("credentials") << "mqtt://ann:secret@broker.lan" << 0 << "";
    }

    void brokerUrl()
    {
        QFETCH(QString, url);
        QFETCH(int, port);
        QFETCH(QString, host);
        QString error;
        const std::optional<MqttBroker> broker = MqttMessages::parseBrokerUrl(url, &error);
        QCOMPARE(broker.has_value(), !host.isEmpty());
        if (broker) {
            QCOMPARE(broker->host, host);
            QCOMPARE(broker->port, port);
        } else {
            QVERIFY2(error.contains(url), qPrintable(error));
        }
    }

    void names_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("uniqueId");
        QTest::newRow("by-id") << "pi"
                               << "/dev/serial/by-id/usb-FTDI_A1-if00"
                               << "pi usb-FTDI_A1-if00"
                               << "orvel/pi-usb-ftdi-a1-if00"
                               << "orvel_pi_usb_ftdi_a1_if00";
        QTest::newRow("no letters") << ""
                                    << ""
                                    << ""
                                    << "orvel/unit"
                                    << "orvel_unit";
    }

    void names()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, name);
        QFETCH(QString, prefix);
        QFETCH(QString, uniqueId);
        QCOMPARE(MqttMessages::defaultName(host, port), name);
        QCOMPARE(MqttMessages::defaultTopicPrefix(name), prefix);
        QCOMPARE(MqttMessages::uniqueId(name), uniqueId);
    }

    void timeCarriesItsOffset_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTC") << 0 << "2026-12-07T06:05:09+00:00";
        QTest::newRow("east") << 5 * 3600 + 1800 << "2026-12-07T06:05:09+05:30";
        QTest::newRow("west") << -3 * 3600 << "2026-12-07T06:05:09-03:00";
    }

    void timeCarriesItsOffset()
    {
        QFETCH(int, offset);
        QFETCH(QString, text);
        const QDateTime time(QDate(2026, 12, 7), QTime(6, 5, 9), QTimeZone(offset));
        QCOMPARE(MqttMessages::isoTime(time), text);
    }
};

QTEST_GUILESS_MAIN(TestMqttSettings)
#include "tst_mqttsettings.moc"
