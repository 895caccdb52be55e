// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 Orvel

#include "mqtt/mqttpublisher.h"
#include "testbroker.h"
#include "testsubscriber.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace orvel;

namespace {

constexpr int Timeout = 20000;
// The topics of "Bench Unit" with the default prefix.
const QString StateTopic = QStringLiteral("orvel/bench-unit/state");
const QString StatusTopic = QStringLiteral("orvel/bench-unit/status");

QDateTime minute(int n)
{
    return QDateTime(QDate(2026, 12, 7), QTime(6, 0).addSecs(60 * n), QTimeZone(3600));
}

QByteArray state(int n)
{
    return MqttMessages::statePayload(n, 1200 + n * 100, 300 + n, minute(n));
}

void publish(MqttPublisher &publisher, int first, int last)
{
    for (int n = first; n <= last; ++n)
        publisher.publishReading(n, 1200 + n * 100, 300 + n, minute(n));
}

QList<QByteArray> states(int first, int last)
{
    QList<QByteArray> result;
    for (int n = first; n <= last; ++n)
        result.append(state(n));
    return result;
}

// A publisher that retries fast, so that a test need not wait for the real back-off.
std::unique_ptr<MqttPublisher> makePublisher(const TestBroker &broker, const QString &prefix = {})
{
    auto publisher = std::make_unique<MqttPublisher>();
    publisher->setReconnectDelays(50, 400);
    publisher->setProgram(QStringLiteral("orvel-recorder"), QStringLiteral("1.05"));
    publisher->configure(broker.url(), prefix, QStringLiteral("Bench Unit"));
    return publisher;
}

} // namespace

// What the user gives (a broker address, a name) and what a publisher makes of it, then the
// publisher against a real broker. The settings store's values are read end to end by the
// recorder's and the window's broker tests.
class TestMqtt : public QObject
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

    void publishesWhatHomeAssistantReads()
    {
        TestBroker broker;
        QVERIFY2(broker.start(), qPrintable(broker.output()));
        TestSubscriber subscriber(broker.port());
        QVERIFY(subscriber.isSubscribed());

        auto publisher = makePublisher(broker);
        QSignalSpy errors(publisher.get(), &MqttPublisher::errorOccurred);
        QSignalSpy stopped(publisher.get(), &MqttPublisher::stopped);
        publisher->start();
        publish(*publisher, 1, 3);

        QTRY_COMPARE_WITH_TIMEOUT(subscriber.payloads(StateTopic), states(1, 3), Timeout);
        QCOMPARE(state(2), QByteArray("{\"sample\": 2, \"small\": 1400, \"large\": 302, "
                                      "\"time\": \"2026-12-07T06:02:00+01:00\"}"));
        QCOMPARE(subscriber.payloads(StatusTopic), QList<QByteArray>{"online"});
        // "online" comes before everything else of this unit.
        QCOMPARE(subscriber.messages().first().topic, StatusTopic);

        for (const QString &channel : {QStringLiteral("small"), QStringLiteral("large")}) {
            const QString topic =
                QStringLiteral("homeassistant/sensor/orvel_bench_unit_%1/config").arg(channel);
            const QList<QByteArray> configs = subscriber.payloads(topic);
            QCOMPARE(configs.size(), 1);
            const QJsonObject config = QJsonDocument::fromJson(configs.first()).object();
            QCOMPARE(config.value("state_topic").toString(), StateTopic);
            QCOMPARE(config.value("availability_topic").toString(), StatusTopic);
            QCOMPARE(config.value("unique_id").toString(), "orvel_bench_unit_" + channel);
            QCOMPARE(config.value("value_template").toString(), "{{ value_json." + channel + " }}");
            QCOMPARE(config.value("state_class").toString(), "measurement");
            QCOMPARE(config.value("unit_of_measurement").toString(), MqttMessages::Unit);
            const QJsonObject device = config.value("device").toObject();
            QCOMPARE(device.value("name").toString(), "Bench Unit");
            QCOMPARE(device.value("model").toString(), "orvel-recorder");
            QCOMPARE(device.value("sw_version").toString(), "1.05");
        }

        QTRY_COMPARE_WITH_TIMEOUT(publisher->queuedReadings(), 0, Timeout);
        publisher->stop();
        QVERIFY(stopped.wait(Timeout));
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.payloads(StatusTopic),
                                  (QList<QByteArray>{"online", "offline"}), Timeout);
        QCOMPARE(errors.size(), 0);

        // What stays on the broker for a dashboard that connects later.
        TestSubscriber later(broker.port());
        QVERIFY(later.isSubscribed());
        QTRY_COMPARE_WITH_TIMEOUT(later.messages().size(), 4, Timeout);
        for (const TestSubscriber::Message &each : later.messages())
            QVERIFY2(each.retained, qPrintable(each.topic));
        QCOMPARE(later.payloads(StatusTopic), QList<QByteArray>{"offline"});
        QCOMPARE(later.payloads(StateTopic), QList<QByteArray>{state(3)});
    }

    void brokerDownAtStart()
    {
        TestBroker broker;
        auto publisher = makePublisher(broker);
        QSignalSpy errors(publisher.get(), &MqttPublisher::errorOccurred);
        QSignalSpy disconnected(publisher.get(), &MqttPublisher::disconnected);
        publisher->start();
        publish(*publisher, 1, 2);
        QTRY_VERIFY_WITH_TIMEOUT(disconnected.size() >= 3, Timeout);
        // Each attempt fails the same way: said once.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().first().toString().contains("cannot reach the broker"),
                 qPrintable(errors.first().first().toString()));
        publish(*publisher, 3, 3);
        QCOMPARE(publisher->queuedReadings(), 3);

        QVERIFY(broker.start());
        TestSubscriber subscriber(broker.port());
        QVERIFY(subscriber.isSubscribed());
        publish(*publisher, 4, 4);
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.payloads(StateTopic), states(1, 4), Timeout);
    }

    void brokerRestartsMidRecording()
    {
        TestBroker broker;
        QVERIFY(broker.start());
        auto before = std::make_unique<TestSubscriber>(broker.port());
        QVERIFY(before->isSubscribed());
        auto publisher = makePublisher(broker);
        QSignalSpy errors(publisher.get(), &MqttPublisher::errorOccurred);
        QSignalSpy disconnected(publisher.get(), &MqttPublisher::disconnected);
        QSignalSpy connected(publisher.get(), &MqttPublisher::connected);
        publisher->start();
        publish(*publisher, 1, 3);
        QTRY_COMPARE_WITH_TIMEOUT(before->payloads(StateTopic), states(1, 3), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(publisher->queuedReadings(), 0, Timeout);

        // Readings 4 and 5 go out to a broker that never reads them: not acknowledged when it
        // dies, so they must go again to the next one.
        broker.freeze();
        publish(*publisher, 4, 5);
        QCOMPARE(publisher->queuedReadings(), 2);
        broker.kill();
        QVERIFY(disconnected.wait(Timeout));
        QVERIFY(errors.size() >= 1);
        QVERIFY2(errors.first().first().toString().contains("lost the broker"),
                 qPrintable(errors.first().first().toString()));
        const QList<QByteArray> seenBefore = before->payloads(StateTopic);
        before.reset();
        publish(*publisher, 6, 6);

        QVERIFY(broker.start());
        TestSubscriber after(broker.port());
        QVERIFY(after.isSubscribed());
        QVERIFY(connected.wait(Timeout));
        publish(*publisher, 7, 8);
        QTRY_COMPARE_WITH_TIMEOUT(after.payloads(StateTopic), states(4, 8), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(publisher->queuedReadings(), 0, Timeout);
        QCOMPARE(seenBefore + after.payloads(StateTopic), states(1, 8));
        // The new broker knew nothing: it has the discovery and "online" again.
        QCOMPARE(after.payloads(StatusTopic), QList<QByteArray>{"online"});
        QCOMPARE(after.payloads("homeassistant/sensor/orvel_bench_unit_small/config").size(), 1);

        // Gone without a word, as a crashed program or a pulled cable would go: the broker
        // sends the last will.
        publisher.reset();
        QTRY_COMPARE_WITH_TIMEOUT(after.payloads(StatusTopic),
                                  (QList<QByteArray>{"online", "offline"}), Timeout);
    }

    void queueKeepsOneWeek()
    {
        TestBroker broker; // never started
        auto publisher = makePublisher(broker);
        QSignalSpy errors(publisher.get(), &MqttPublisher::errorOccurred);
        publish(*publisher, 1, MqttPublisher::QueueLimit + 2);
        QCOMPARE(publisher->queuedReadings(), MqttPublisher::QueueLimit);
        QCOMPARE(errors.size(), 1);
        QSignalSpy stopped(publisher.get(), &MqttPublisher::stopped);
        publisher->stop();
        QVERIFY(stopped.wait(Timeout));
        QCOMPARE(errors.size(), 2);
        QVERIFY(errors.last().first().toString().contains("10080 reading(s) never reached"));
    }
};

QTEST_GUILESS_MAIN(TestMqtt)
#include "tst_mqtt.moc"
