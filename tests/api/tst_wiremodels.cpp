/*
 * Table-driven Qt tests for the JSON wire models, checking for each decoder whether it returns a
 * value and which optional fields come out present. Each `_data` slot declares columns and rows,
 * and QTest runs the slot of the same name once per row, where QFETCH must name the columns with
 * matching types. Bodies come either from fixture files under WIRE_FIXTURES_DIR or from inline
 * JSON built by the helpers in the anonymous namespace. "Absent" is marked per column with a null
 * QString, an invalid QDateTime or a sentinel list, because the decoders use std::optional. The
 * final test feeds every decoder malformed, deeply nested and very large bodies and records which
 * ones accept.
 */
#include "TestSupport.h"
#include "api/models/CodeResponseModel.h"
#include "api/models/ConnectionConfigResponseModel.h"
#include "api/models/LocationResponseModel.h"
#include "api/models/LoginResponseModel.h"
#include "api/models/RefreshResponseModel.h"
#include "api/models/ServerModel.h"
#include "api/models/ServersResponseModel.h"

#include <QTest>

#include <nlohmann/json.hpp>

namespace {

QByteArray fixture(const QString &name)
{
    // A missing fixture reads as empty, and an empty body would look like an ordinary rejection in
    // rows that expect `decodes == false`, so the whole run is aborted instead.
    const QByteArray body = TestSupport::readFile(QStringLiteral(WIRE_FIXTURES_DIR "/") + name);
    // An existing but empty fixture file also lands here and aborts the run.
    if (body.isEmpty())
        qFatal("missing fixture %s", qPrintable(name));
    return body;
}

// A null QString in a table row stands for "absent".
QString orNull(const std::optional<QString> &value)
{
    // value_or only folds nullopt into a null QString; a present but empty value may still compare
    // equal, so the tests also compare has_value separately.
    return value.value_or(QString());
}

QByteArray serverWithId(const QByteArray &idText)
{
    // The id text is spliced in unquoted, so any JSON token fits: "1.5" gives `{"id": 1.5, ...}`
    // and "[1]" gives an array id. Every other field is valid, so only the id decides whether
    // decoding succeeds.
    return R"({"id": )" + idText +
           R"(, "name": "n", "ip": "203.0.113.1", "country_code": "DE", "city": "c", "icon": "i",
              "ways": ["ipsec_eap"], "is_default": false})";
}

ServerModel sampleServer()
{
    // The id is 2^53 + 1, which a double rounds to 2^53, so a decoder or encoder passing integers
    // through floating point would change it. The name mixes a quote, a slash and non-ASCII text
    // to exercise string escaping.
    return ServerModel{9'007'199'254'740'993, // beyond a double's exact integers
                       QStringLiteral("Zürich \"Ost\" / 東京"),
                       QStringLiteral("2001:db8::7"),
                       QStringLiteral("CH"),
                       QStringLiteral("Zürich"),
                       QStringLiteral("https://cdn.example.test/flags/ch.png?size=2x&v=1"),
                       {ServerConnectType::ipsec_eap, ServerConnectType::openVPN, ServerConnectType::ipsec},
                       true};
}

} // namespace

class TestWireModels final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest does not run the `_data` slots as tests; each only fills the table for the slot whose
    // name lacks the suffix.
    void serverList_data();
    void serverList();
    void serverWays_data();
    void serverWays();
    void loginReply_data();
    void loginReply();
    void codeRecord_data();
    void codeRecord();
    void refreshReply_data();
    void refreshReply();
    void connectionConfig_data();
    void connectionConfig();
    void location_data();
    void location();
    void integerIsStrict_data();
    void integerIsStrict();
    void dateFormat_data();
    void dateFormat();
    void serverEncodesEveryField();
    void serverRoundTrips();
    void serverEqualityIsById();
    void connectTypeNames();
    void hostileInputNeverCrashes_data();
    void hostileInputNeverCrashes();
};

void TestWireModels::serverList_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<int>("itemCount"); // -1: no list
    // Zero-based positions in the fixture's items array that the decoder left out instead of
    // failing the whole reply.
    QTest::addColumn<QList<qsizetype>>("skipped");

    const QList<qsizetype> none;
    QTest::newRow("two servers, unknown keys ignored") << "servers_ok.json" << true << 2 << none;
    QTest::newRow("unknown way left out, server kept") << "servers_unknown_way.json" << true << 2 << none;
    // A single bad server is dropped and its index, here 1, is reported, while the remaining item
    // survives.
    QTest::newRow("server without is_default left out")
        << "servers_lacks_is_default.json" << true << 1 << QList<qsizetype>{1};
    // An id of 1.5 is not an integer, so the only item is dropped and index 0 is reported.
    QTest::newRow("fractional id left out") << "servers_id_float.json" << true << 0 << QList<qsizetype>{0};
    // A null or missing items array still decodes the reply, but with items left as nullopt, which
    // itemCount -1 marks.
    QTest::newRow("items null: no list") << "servers_items_null.json" << true << -1 << none;
    QTest::newRow("items missing: no list") << "servers_items_missing.json" << true << -1 << none;
    QTest::newRow("items empty") << "servers_items_empty.json" << true << 0 << none;
    // By contrast, items of the wrong JSON type, or a missing data object, fail the whole reply.
    QTest::newRow("items of another type") << "servers_items_object.json" << false << 0 << none;
    QTest::newRow("data missing") << "servers_data_missing.json" << false << 0 << none;
    QTest::newRow("code as a string") << "servers_code_string.json" << false << 0 << none;
}

void TestWireModels::serverList()
{
    QFETCH(QString, file);
    QFETCH(bool, decodes);
    QFETCH(int, itemCount);
    QFETCH(QList<qsizetype>, skipped);

    const auto reply = ServersResponseModel::decode(fixture(file));
    QCOMPARE(reply.has_value(), decodes);
    if (!decodes)
        return;
    QCOMPARE(reply->code, 200);
    // Skipped indexes are compared even in rows without a list, where the expected list is empty.
    QCOMPARE(reply->data.skippedItems, skipped);
    // An itemCount of 0 means an empty but present list, unlike -1.
    QCOMPARE(reply->data.items.has_value(), itemCount >= 0);
    if (itemCount < 0)
        return;
    QCOMPARE(reply->data.items->size(), itemCount);
    // Only the two two-item fixtures reach here, and both must begin with the same Frankfurt
    // server.
    if (itemCount == 2) {
        const ServerModel &first = reply->data.items->at(0);
        const ServerModel expected{7,
                                   QStringLiteral("Frankfurt 1"),
                                   QStringLiteral("203.0.113.7"),
                                   QStringLiteral("DE"),
                                   QStringLiteral("Frankfurt"),
                                   QStringLiteral("https://cdn.example.test/flags/de.png"),
                                   {ServerConnectType::ipsec_eap, ServerConnectType::openVPN},
                                   true};
        // hasSameFields is used because == compares only the id, as serverEqualityIsById shows.
        QVERIFY(first.hasSameFields(expected));
        QCOMPARE(reply->data.items->at(1).isDefault, false);
    }
}

void TestWireModels::serverWays_data()
{
    QTest::addColumn<QByteArray>("ways");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<QList<ServerConnectType>>("expected");

    QTest::newRow("known ways in order")
        << QByteArray(R"(["ipsec", "ipsec_eap"])") << true
        << QList<ServerConnectType>{ServerConnectType::ipsec, ServerConnectType::ipsec_eap};
    // An unknown way string is dropped from the list while the server stays; a value of the wrong
    // JSON type fails the whole server.
    QTest::newRow("a new protocol is left out") << QByteArray(R"(["wireguard", "ipsec_eap"])") << true
                                                << QList<ServerConnectType>{ServerConnectType::ipsec_eap};
    QTest::newRow("only unknown ways")
        << QByteArray(R"(["wireguard"])") << true << QList<ServerConnectType>{};
    QTest::newRow("a number among the ways")
        << QByteArray(R"(["ipsec_eap", 3])") << false << QList<ServerConnectType>{};
    QTest::newRow("ways as a string") << QByteArray(R"("ipsec_eap")") << false << QList<ServerConnectType>{};
}

void TestWireModels::serverWays()
{
    QFETCH(QByteArray, ways);
    QFETCH(bool, decodes);
    QFETCH(QList<ServerConnectType>, expected);

    // "ways" comes last, so the row's bytes must be a single JSON value that is immediately
    // followed by the closing brace.
    const QByteArray body = R"({"id": 1, "name": "n", "ip": "203.0.113.1", "country_code": "DE", "city": "c",
                                "icon": "i", "is_default": false, "ways": )" +
                            ways + "}";
    const std::optional<ServerModel> server = ServerModel::decode(body);
    QCOMPARE(server.has_value(), decodes);
    if (decodes)
        QCOMPARE(server->ways, expected);
}

void TestWireModels::loginReply_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // QStringList has no null state, so a one-element sentinel list means "errors absent", while
    // an empty list means errors present with no entries, as in the "tokens" row.
    QTest::addColumn<QStringList>("reasons"); // {"<absent>"}: no list
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("refresh");

    const QStringList absent{QStringLiteral("<absent>")};
    QTest::newRow("tokens") << "login_ok.json" << true << 200 << "Success" << QStringList()
                            << "eyJhbGciOi.access"
                            << "eyJhbGciOi.refresh";
    // An empty data object is enough to decode; the next row shows that a missing data object
    // fails.
    QTest::newRow("connections limit with empty data")
        << "login_connections_limit.json" << true << 400 << "Too many devices"
        << QStringList{QStringLiteral("connections_limit")} << QString() << QString();
    QTest::newRow("connections limit without data") << "login_connections_limit_no_data.json" << false << 0
                                                    << QString() << absent << QString() << QString();
    QTest::newRow("data null") << "login_data_null.json" << false << 0 << QString() << absent << QString()
                               << QString();
    QTest::newRow("data not an object")
        << "login_data_array.json" << false << 0 << QString() << absent << QString() << QString();
    // Here one bad entry drops the whole errors list rather than just that entry, unlike the
    // servers list, which skips single items.
    QTest::newRow("one error lacks reason: no list, rest decodes")
        << "login_error_lacks_reason.json" << true << 400 << "Bad code" << absent << QString() << QString();
    QTest::newRow("refresh only") << "login_no_access.json" << true << 200 << QString() << absent << QString()
                                  << "only-refresh";
    QTest::newRow("lenient fields of other types are absent")
        << "login_lenient_types.json" << true << 200 << QString() << absent << QString() << QString();
    QTest::newRow("code missing") << "login_code_missing.json" << false << 0 << QString() << absent
                                  << QString() << QString();
    QTest::newRow("code boolean") << "login_code_bool.json" << false << 0 << QString() << absent << QString()
                                  << QString();
}

void TestWireModels::loginReply()
{
    QFETCH(QString, file);
    QFETCH(bool, decodes);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QStringList, reasons);
    QFETCH(QString, access);
    QFETCH(QString, refresh);

    const auto reply = LoginResponseModel::decode(fixture(file));
    QCOMPARE(reply.has_value(), decodes);
    if (!decodes)
        return;
    QCOMPARE(reply->base.code, code);
    QCOMPARE(orNull(reply->base.message), message);
    // Presence is checked separately from the value, so an empty message string and an absent one
    // cannot be confused.
    QCOMPARE(reply->base.message.has_value(), !message.isNull());
    // The sentinel comparison uses the same literal as loginReply_data's `absent` list.
    if (reasons == QStringList{QStringLiteral("<absent>")}) {
        QVERIFY(!reply->base.errors.has_value());
    } else {
        QVERIFY(reply->base.errors.has_value());
        QStringList actual;
        for (const ApiErrorModel &error : *reply->base.errors)
            actual.append(error.reason);
        QCOMPARE(actual, reasons);
    }
    QCOMPARE(reply->accessToken.has_value(), !access.isNull());
    QCOMPARE(orNull(reply->accessToken), access);
    QCOMPARE(reply->refreshToken.has_value(), !refresh.isNull());
    QCOMPARE(orNull(reply->refreshToken), refresh);
}

void TestWireModels::codeRecord_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("decodes");
    // An invalid QDateTime stands for an absent activeTill.
    QTest::addColumn<QDateTime>("activeTill"); // invalid: absent
    QTest::addColumn<QString>("orderedMode");

    // The expected instant is written in UTC, so the +0200 timestamp in the fixture must be
    // converted rather than read as wall-clock time.
    QTest::newRow("full record, offset +0200")
        << "code_ok.json" << true << QDateTime(QDate(2027, 3, 1), QTime(10, 30, 15, 250), Qt::UTC)
        << "monthly";
    // A date string that parseDate rejects leaves activeTill absent but keeps the record, while a
    // null, missing or numeric date fails the whole record.
    QTest::newRow("date only: absent, record valid")
        << "code_date_only.json" << true << QDateTime() << QString();
    QTest::newRow("date null fails") << "code_date_null.json" << false << QDateTime() << QString();
    QTest::newRow("date missing fails") << "code_date_missing.json" << false << QDateTime() << QString();
    QTest::newRow("date as number fails") << "code_date_number.json" << false << QDateTime() << QString();
    QTest::newRow("ordered_mode of another type is absent")
        << "code_ordered_mode_number.json" << true
        << QDateTime(QDate(2027, 3, 1), QTime(10, 30, 15, 250), Qt::UTC) << QString();
    QTest::newRow("is_active as string fails")
        << "code_is_active_string.json" << false << QDateTime() << QString();
    QTest::newRow("no data object") << "code_no_data.json" << false << QDateTime() << QString();
}

void TestWireModels::codeRecord()
{
    QFETCH(QString, file);
    QFETCH(bool, decodes);
    QFETCH(QDateTime, activeTill);
    QFETCH(QString, orderedMode);

    const auto record = CodeResponseModel::decode(fixture(file));
    QCOMPARE(record.has_value(), decodes);
    if (!decodes)
        return;
    // Every fixture that decodes shares this id and key, so only activeTill and orderedMode vary
    // between rows.
    QCOMPARE(record->id, 41);
    QCOMPARE(record->key, QStringLiteral("ULVX-1234-ABCD"));
    QCOMPARE(record->activeTill.has_value(), activeTill.isValid());
    if (activeTill.isValid())
        QCOMPARE(*record->activeTill, activeTill);
    QCOMPARE(orNull(record->orderedMode), orderedMode);
}

void TestWireModels::refreshReply_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("refresh");

    QTest::newRow("tokens without code") << "refresh_ok.json" << true << QString() << "new-access"
                                         << "new-refresh";
    // Here code is optional and a string, so a numeric code in the next row fails the reply
    // instead of being ignored.
    QTest::newRow("string code, null access")
        << "refresh_with_code.json" << true << "token_not_valid" << QString() << QString();
    QTest::newRow("numeric code fails")
        << "refresh_numeric_code.json" << false << QString() << QString() << QString();
    QTest::newRow("not an object") << "refresh_array.json" << false << QString() << QString() << QString();
}

void TestWireModels::refreshReply()
{
    QFETCH(QString, file);
    QFETCH(bool, decodes);
    QFETCH(QString, code);
    QFETCH(QString, access);
    QFETCH(QString, refresh);

    const auto reply = RefreshResponseModel::decode(fixture(file));
    QCOMPARE(reply.has_value(), decodes);
    if (!decodes)
        return;
    QCOMPARE(reply->code.has_value(), !code.isNull());
    QCOMPARE(orNull(reply->code), code);
    QCOMPARE(reply->access.has_value(), !access.isNull());
    QCOMPARE(orNull(reply->access), access);
    QCOMPARE(reply->refresh.has_value(), !refresh.isNull());
    QCOMPARE(orNull(reply->refresh), refresh);
}

void TestWireModels::connectionConfig_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("hasData");

    QTest::newRow("credentials") << "config_ok.json" << true << 200 << true;
    // A null data object, a data object without a config, or a config with an unknown way each
    // leave data as nullopt while the base envelope still decodes.
    QTest::newRow("data null: base only") << "config_data_null.json" << true << 403 << false;
    QTest::newRow("data lacks config: base only") << "config_lacks_config.json" << true << 200 << false;
    QTest::newRow("unknown way: base only") << "config_unknown_way.json" << true << 200 << false;
    // Only a missing code fails the reply outright.
    QTest::newRow("no code fails") << "config_no_code.json" << false << 0 << false;
}

void TestWireModels::connectionConfig()
{
    QFETCH(QString, file);
    QFETCH(bool, decodes);
    QFETCH(int, code);
    QFETCH(bool, hasData);

    const auto reply = ConnectionConfigResponseModel::decode(fixture(file));
    QCOMPARE(reply.has_value(), decodes);
    if (!decodes)
        return;
    QCOMPARE(reply->base.code, code);
    QCOMPARE(reply->data.has_value(), hasData);
    if (hasData) {
        const ConnectionConfigDataResponseModel expected{
            3, ServerConnectType::ipsec_eap, true,
            ServerConfigModel{QStringLiteral("eap-user"), QStringLiteral("eap-secret"),
                              QStringLiteral("203.0.113.7"), QStringLiteral("vpn7.example.test")},
            41};
        // The expected value is compared as a whole with ==, so every field of the nested
        // ServerConfigModel must match too.
        QVERIFY(*reply->data == expected);
    }
}

void TestWireModels::location_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("decodes");

    QTest::newRow("full") << "location_ok.json" << true;
    // Unlike the connection config, the location reply has no partial form: a missing or string
    // city, or a missing data object, fails it.
    QTest::newRow("no inner city object") << "location_no_city.json" << false;
    QTest::newRow("city as a string") << "location_city_string.json" << false;
    QTest::newRow("no data object") << "location_no_data.json" << false;
}

void TestWireModels::location()
{
    QFETCH(QString, file);
    QFETCH(bool, decodes);

    const auto reply = LocationResponseModel::decode(fixture(file));
    QCOMPARE(reply.has_value(), decodes);
    if (decodes) {
        // The extra parentheses keep the commas of the braced initializer from splitting the macro
        // argument.
        QVERIFY((*reply == LocationResponseModel{QStringLiteral("198.51.100.23"), QStringLiteral("Amsterdam"),
                                                 QStringLiteral("Netherlands"), QStringLiteral("NL")}));
    }
}

void TestWireModels::integerIsStrict_data()
{
    QTest::addColumn<QByteArray>("idText");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<qint64>("id");

    QTest::newRow("zero") << QByteArray("0") << true << qint64(0);
    QTest::newRow("negative") << QByteArray("-12") << true << qint64(-12);
    // The two rows that decode are the exact qint64 limits, and the rows just past them on either
    // side must fail rather than wrap or saturate.
    QTest::newRow("2^63-1") << QByteArray("9223372036854775807") << true
                            << std::numeric_limits<qint64>::max();
    QTest::newRow("-2^63") << QByteArray("-9223372036854775808") << true
                           << std::numeric_limits<qint64>::min();
    QTest::newRow("2^63") << QByteArray("9223372036854775808") << false << qint64(0);
    QTest::newRow("2^64") << QByteArray("18446744073709551616") << false << qint64(0);
    QTest::newRow("-2^63-1") << QByteArray("-9223372036854775809") << false << qint64(0);
    QTest::newRow("1.5") << QByteArray("1.5") << false << qint64(0);
    // 1.0 and 1e3 hold integral values but are written as non-integer tokens, and both must be
    // rejected, so the check goes by the token's form.
    QTest::newRow("1.0") << QByteArray("1.0") << false << qint64(0);
    QTest::newRow("1e3") << QByteArray("1e3") << false << qint64(0);
    QTest::newRow("string") << QByteArray("\"1\"") << false << qint64(0);
    QTest::newRow("true") << QByteArray("true") << false << qint64(0);
    QTest::newRow("null") << QByteArray("null") << false << qint64(0);
    QTest::newRow("array") << QByteArray("[1]") << false << qint64(0);
}

void TestWireModels::integerIsStrict()
{
    QFETCH(QByteArray, idText);
    QFETCH(bool, decodes);
    QFETCH(qint64, id);

    const auto server = ServerModel::decode(serverWithId(idText));
    QCOMPARE(server.has_value(), decodes);
    if (decodes)
        QCOMPARE(server->id, id);
}

void TestWireModels::dateFormat_data()
{
    QTest::addColumn<QByteArray>("text");
    // An invalid QDateTime marks text that parseDate must reject.
    QTest::addColumn<QDateTime>("instant"); // invalid: does not parse

    const auto utc = [](int y, int mo, int d, int h, int mi, int s, int ms) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
    };
    // The accepted form is exactly date, "T", time with three-digit milliseconds, and a signed
    // four-digit offset without a colon.
    QTest::newRow("utc") << QByteArray("2026-12-31T23:59:59.999+0000") << utc(2026, 12, 31, 23, 59, 59, 999);
    // 22:00 at -0530 is 22:00 + 5:30 = 03:30 UTC on the next day, which also moves the year from
    // 2026 to 2027.
    QTest::newRow("negative offset crosses the year")
        << QByteArray("2026-12-31T22:00:00.000-0530") << utc(2027, 1, 1, 3, 30, 0, 0);
    // 01:00:00.500 at +0100 is 01:00 - 1:00, which gives 00:00:00.500 UTC.
    QTest::newRow("positive offset") << QByteArray("2027-01-01T01:00:00.500+0100")
                                     << utc(2027, 1, 1, 0, 0, 0, 500);
    QTest::newRow("leap day") << QByteArray("2028-02-29T00:00:00.000+0000") << utc(2028, 2, 29, 0, 0, 0, 0);
    QTest::newRow("date only") << QByteArray("2027-03-01") << QDateTime();
    QTest::newRow("no milliseconds") << QByteArray("2027-03-01T10:30:15+0000") << QDateTime();
    // A "Z" zone, a missing zone, two-digit milliseconds and a trailing space are each rejected,
    // so the pattern allows no variation.
    QTest::newRow("letter Z zone") << QByteArray("2027-03-01T10:30:15.000Z") << QDateTime();
    QTest::newRow("no zone") << QByteArray("2027-03-01T10:30:15.000") << QDateTime();
    QTest::newRow("two-digit milliseconds") << QByteArray("2027-03-01T10:30:15.00+0000") << QDateTime();
    QTest::newRow("trailing text") << QByteArray("2027-03-01T10:30:15.000+0000 ") << QDateTime();
    // Calendar and range checks apply as well: 2027 is not a leap year, hour 24 is refused, and
    // offset minutes must stay below 60.
    QTest::newRow("no leap day") << QByteArray("2027-02-29T00:00:00.000+0000") << QDateTime();
    QTest::newRow("hour 24") << QByteArray("2027-03-01T24:00:00.000+0000") << QDateTime();
    QTest::newRow("offset minutes 60") << QByteArray("2027-03-01T10:00:00.000+0060") << QDateTime();
    QTest::newRow("empty") << QByteArray("") << QDateTime();
}

void TestWireModels::dateFormat()
{
    QFETCH(QByteArray, text);
    QFETCH(QDateTime, instant);

    // The view is built from data and size, so the empty row passes a zero-length view and nothing
    // depends on a terminating NUL.
    const auto parsed = CodeResponseModel::parseDate(std::string_view(text.constData(), text.size()));
    QCOMPARE(parsed.has_value(), instant.isValid());
    if (parsed)
        QCOMPARE(*parsed, instant);
}

void TestWireModels::serverEncodesEveryField()
{
    // Both sides go through nlohmann::json and dump, whose objects keep keys sorted, so key order
    // and whitespace in encode() do not matter, but value types do: the id must stay an integer.
    const nlohmann::json encoded = nlohmann::json::parse(sampleServer().encode().toStdString());
    const nlohmann::json expected = {
        {"id", 9'007'199'254'740'993},
        {"name", "Z\u00fcrich \"Ost\" / \u6771\u4eac"},
        {"ip", "2001:db8::7"},
        {"country_code", "CH"},
        {"city", "Z\u00fcrich"},
        {"icon", "https://cdn.example.test/flags/ch.png?size=2x&v=1"},
        {"ways", {"ipsec_eap", "openvpn", "ipsec"}},
        {"is_default", true},
    };
    QCOMPARE(QString::fromStdString(encoded.dump()), QString::fromStdString(expected.dump()));
}

void TestWireModels::serverRoundTrips()
{
    const ServerModel server = sampleServer();
    const auto decoded = ServerModel::decode(server.encode());
    QVERIFY(decoded.has_value());
    QVERIFY(decoded->hasSameFields(server));

    // The second server carries edge values, a negative id, no ways and an empty name, which must
    // survive the list round trip too.
    ServerModel other = server;
    other.id = -1;
    other.ways.clear();
    other.isDefault = false;
    other.name.clear();
    const auto list = ServerModel::decodeList(ServerModel::encodeList({server, other}));
    QVERIFY(list.has_value());
    QCOMPARE(list->size(), 2);
    QVERIFY(list->at(0).hasSameFields(server));
    QVERIFY(list->at(1).hasSameFields(other));
    // An empty list encodes to exactly "[]" with no whitespace.
    QCOMPARE(ServerModel::encodeList({}), QByteArray("[]"));
}

void TestWireModels::serverEqualityIsById()
{
    ServerModel first = sampleServer();
    ServerModel renamed = first;
    renamed.name = QStringLiteral("Another name");
    renamed.ip = QStringLiteral("198.51.100.1");
    // == matches on id alone even though name and ip differ, while hasSameFields sees the
    // difference.
    QVERIFY(first == renamed);
    QVERIFY(!first.hasSameFields(renamed));
    renamed.id += 1;
    QVERIFY(first != renamed);
}

void TestWireModels::connectTypeNames()
{
    // The raw value is the wire name and the case name is the enumerator's spelling; they differ
    // only for openVPN.
    QCOMPARE(ServerConnectTypes::rawValue(ServerConnectType::openVPN), QLatin1StringView("openvpn"));
    QCOMPARE(ServerConnectTypes::caseName(ServerConnectType::openVPN), QLatin1StringView("openVPN"));
    QCOMPARE(ServerConnectTypes::caseName(ServerConnectType::ipsec_eap), QLatin1StringView("ipsec_eap"));
    QCOMPARE(ServerConnectTypes::fromRawValue(QLatin1StringView("ipsec")), ServerConnectType::ipsec);
    // fromRawValue is case-sensitive and knows only wire names, so neither a case name nor an
    // upper-case spelling maps back.
    QVERIFY(!ServerConnectTypes::fromRawValue(QLatin1StringView("openVPN")).has_value());
    QVERIFY(!ServerConnectTypes::fromRawValue(QLatin1StringView("IPSEC")).has_value());
}

void TestWireModels::hostileInputNeverCrashes_data()
{
    QTest::addColumn<QByteArray>("body");
    // The names must appear in the same order as the results list in hostileInputNeverCrashes,
    // since the lists are compared element by element.
    QTest::addColumn<QStringList>("accepting"); // the decoders that give a value

    const QStringList none;
    QTest::newRow("empty") << QByteArray() << none;
    QTest::newRow("truncated") << QByteArray(R"({"code": 200, "data": {"items": [)") << none;
    QTest::newRow("trailing garbage") << QByteArray(R"({"code": 200, "data": {}} x)") << none;
    // The explicit length of 14 keeps the embedded NUL and the closing brace; the plain char
    // pointer constructor would stop at the NUL.
    QTest::newRow("nul byte") << QByteArray("{\"code\": 200\0}", 14) << none;
    QTest::newRow("invalid utf-8 in a string")
        << QByteArray("{\"code\": 200, \"message\": \"\xff\xfe\", \"data\": {}}") << none;
    QTest::newRow("overlong utf-8") << QByteArray("{\"data\": {\"ip\": \"\xc0\xaf\"}}") << none;
    QTest::newRow("lone surrogate escape")
        << QByteArray(R"({"code": 200, "message": "\ud800", "data": {}})") << none;
    QTest::newRow("huge exponent") << QByteArray(R"({"code": 1e999999, "data": {}})") << none;
    QTest::newRow("huge integer") << QByteArray(R"({"code": )" + QByteArray(5000, '9') + R"(, "data": {}})")
                                  << none;
    // 200,000 nested arrays test the nesting depth the parser can handle; no decoder may accept
    // the body.
    QTest::newRow("deep arrays") << QByteArray(200'000, '[') + QByteArray(200'000, ']') << none;
    // Valid envelopes: the replies that only need an object under "data" accept them.
    QTest::newRow("deep objects under data")
        << (R"({"code": 200, "data": )" + QByteArray(100'000, '{').replace("{", R"({"a":)") + "1" +
            QByteArray(100'000, '}') + "}")
        << QStringList{QStringLiteral("servers"), QStringLiteral("login"), QStringLiteral("config")};
    QByteArray bigList = R"({"code": 200, "data": {"items": [)";
    // Servers with id 1 are appended, each followed by a comma, until the body reaches 10 MiB. The
    // final server with id 2 has no comma after it, which keeps the array valid.
    while (bigList.size() < 10 * 1024 * 1024)
        bigList += serverWithId("1") + ',';
    bigList += serverWithId("2") + "]}}";
    // "server list" does not accept this body, because its top level is an object rather than an
    // array.
    QTest::newRow("10 MB server list")
        << bigList
        << QStringList{QStringLiteral("servers"), QStringLiteral("login"), QStringLiteral("config")};
    // There is no data object here, so servers and login reject it, and only config decodes from
    // its base envelope alone.
    QTest::newRow("10 MB string") << (R"({"code": 200, "message": ")" + QByteArray(10 * 1024 * 1024, 'a') +
                                      R"("})")
                                  << QStringList{QStringLiteral("config")};
}

void TestWireModels::hostileInputNeverCrashes()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, accepting);

    // Whatever each decoder makes of the body, it returns instead of crashing or throwing.
    const QList<std::pair<QString, bool>> results{
        {QStringLiteral("servers"), ServersResponseModel::decode(body).has_value()},
        {QStringLiteral("login"), LoginResponseModel::decode(body).has_value()},
        {QStringLiteral("code"), CodeResponseModel::decode(body).has_value()},
        {QStringLiteral("refresh"), RefreshResponseModel::decode(body).has_value()},
        {QStringLiteral("config"), ConnectionConfigResponseModel::decode(body).has_value()},
        {QStringLiteral("location"), LocationResponseModel::decode(body).has_value()},
        {QStringLiteral("server"), ServerModel::decode(body).has_value()},
        {QStringLiteral("server list"), ServerModel::decodeList(body).has_value()},
    };
    QStringList accepted;
    for (const auto &[name, decoded] : results) {
        if (decoded)
            accepted.append(name);
    }
    QCOMPARE(accepted, accepting);
}

QTEST_GUILESS_MAIN(TestWireModels)
#include "tst_wiremodels.moc"
