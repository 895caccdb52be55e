// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 Orvel

#include "mqtt/mqttmessages.h"
#include "mqtt/mqttsettings.h"
#include "settings/regobject.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace orvel;

// What the user gives (settings store values, a broker address, a name) and what a publisher
// makes of it.
class TestMqttSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheStore()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        RegObject store(dir.path());
        QVERIFY(!MqttSettings::read(store).enabled());

        store.RegWrite(RegObject::CurrentUser, MqttSettings::Key, QStringLiteral("Broker"),
                       QStringLiteral(" mqtt://broker.lan:1884 "), RegObject::RegSz);
        store.RegWrite(RegObject::CurrentUser, MqttSettings::Key, QStringLiteral("Topic"),
                       QStringLiteral("lab/counter"), RegObject::RegSz);
        // Written under another key: not ours.
        store.RegWrite(RegObject::CurrentUser, QStringLiteral("SOFTWARE\\Orvel\\Orvel Logger"),
                       QStringLiteral("Name"), QStringLiteral("elsewhere"), RegObject::RegSz);
        const MqttSettings settings = MqttSettings::read(store);
        QVERIFY(settings.enabled());
        QCOMPARE(settings.broker, QStringLiteral("mqtt://broker.lan:1884"));
        QCOMPARE(settings.topic, QStringLiteral("lab/counter"));
        QCOMPARE(settings.name, QString());
    }

    void brokerUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host and port") << "mqtt://192.0.2.7:1884"
                                       << "192.0.2.7" << 1884;
        QTest::newRow("default port") << "mqtt://broker.lan"
                                      << "broker.lan" << 1883;
        QTest::newRow("trailing slash") << "mqtt://broker.lan/"
                                        << "broker.lan" << 1883;
        QTest::newRow("IPv6") << "mqtt://[::1]:1885"
                              << "::1" << 1885;
        QTest::newRow("other scheme") << "http://broker.lan"
                                      << "" << 0;
        QTest::newRow("no scheme") << "broker.lan:1883"
                                   << "" << 0;
        QTest::newRow("no host") << "mqtt://:1883"
                                 << "" << 0;
        QTest::newRow("path") << "mqtt://broker.lan/orvel"
                              << "" << 0;
        QTest::newRow("bad port") << "mqtt://broker.lan:http"
                                  << "" << 0;
        QTest::newRow("credentials") << "mqtt://ann:secret@broker.lan"
                                     << "" << 0;
    }

    void brokerUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(int, port);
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
        QTest::newRow("device") << "bench-pi"
                                << "/dev/ttyUSB0"
                                << "bench-pi ttyUSB0"
                                << "orvel/bench-pi-ttyusb0"
                                << "orvel_bench_pi_ttyusb0";
        QTest::newRow("port number") << "Lab PC"
                                     << "COM5"
                                     << "Lab PC COM5"
                                     << "orvel/lab-pc-com5"
                                     << "orvel_lab_pc_com5";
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
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        const QDate day(2026, 12, 7);
        const QTime at(6, 5, 9);
        QTest::newRow("UTC") << QDateTime(day, at, QTimeZone(0)) << "2026-12-07T06:05:09+00:00";
        QTest::newRow("east") << QDateTime(day, at, QTimeZone(5 * 3600 + 1800))
                              << "2026-12-07T06:05:09+05:30";
        QTest::newRow("west") << QDateTime(day, at, QTimeZone(-3 * 3600))
                              << "2026-12-07T06:05:09-03:00";
    }

    void timeCarriesItsOffset()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        QCOMPARE(MqttMessages::isoTime(time), text);
    }
};

QTEST_GUILESS_MAIN(TestMqttSettings)
#include "tst_mqttsettings.moc"
