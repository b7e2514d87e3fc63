#include "resources/Localization.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

#include <map>

namespace {

const QString fullTables = QStringLiteral(TEST_TABLES_DIR "/full");
const QString tablesWithoutEnglish = QStringLiteral(TEST_TABLES_DIR "/no-english");

struct TableContent
{
    QSet<QString> ids;
    QStringList problems;
};

// Reads a shipped TS file: its message ids, and every message left unfinished or without a text.
TableContent readTable(const QString &path)
{
    TableContent content;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        content.problems.append(QStringLiteral("cannot open ") + path);
        return content;
    }
    QXmlStreamReader xml(&file);
    QString id;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1StringView("message")) {
            id = xml.attributes().value(QLatin1StringView("id")).toString();
            if (content.ids.contains(id))
                content.problems.append(id + QStringLiteral(": appears twice"));
            content.ids.insert(id);
        } else if (xml.name() == QLatin1StringView("translation")) {
            const bool unfinished = !xml.attributes().value(QLatin1StringView("type")).isEmpty();
            if (unfinished || xml.readElementText().trimmed().isEmpty())
                content.problems.append(id + QStringLiteral(": no finished translation"));
        }
    }
    if (xml.hasError())
        content.problems.append(path + QStringLiteral(": ") + xml.errorString());
    return content;
}

} // namespace

class TestLocalization final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookupFollowsPickedLanguageThenEnglishThenKey_data()
    {
        QTest::addColumn<QString>("tables");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        const QStringList german{QStringLiteral("de-DE"), QStringLiteral("en-US")};
        QTest::newRow("picked language has the key") << fullTables << german << QStringLiteral("greeting")
                                                     << QStringLiteral("Hallo");
        QTest::newRow("missing in German, present in English")
            << fullTables << german << QStringLiteral("only_in_english") << QStringLiteral("English only");
        QTest::newRow("missing everywhere")
            << fullTables << german << QStringLiteral("text_select_server") << QStringLiteral("text_select_server");
        // Compiled tables cannot hold an empty text: lrelease stores it as "not translated", so the
        // lookup falls back as for a missing key. The shipped tables are checked to have none.
        QTest::newRow("empty text falls back like a missing one")
            << fullTables << german << QStringLiteral("empty_in_german") << QStringLiteral("Not empty");
        QTest::newRow("bare en first, key missing") << fullTables << QStringList{QStringLiteral("en")}
                                                    << QStringLiteral("nowhere") << QStringLiteral("nowhere");
        QTest::newRow("en-US first consults English") << fullTables << QStringList{QStringLiteral("en-US")}
                                                      << QStringLiteral("only_in_english")
                                                      << QStringLiteral("English only");
        QTest::newRow("no English tables") << tablesWithoutEnglish << german << QStringLiteral("only_in_english")
                                           << QStringLiteral("only_in_english");
        QTest::newRow("no preferred languages at all")
            << fullTables << QStringList() << QStringLiteral("greeting") << QStringLiteral("Hello");
        QTest::newRow("unsupported language falls back to English")
            << fullTables << QStringList{QStringLiteral("fr-FR")} << QStringLiteral("greeting")
            << QStringLiteral("Hello");
    }

    void lookupFollowsPickedLanguageThenEnglishThenKey()
    {
        QFETCH(QString, tables);
        QFETCH(QStringList, preferred);
        QFETCH(QString, key);
        QFETCH(QString, expected);

        const Localization localization(tables, preferred);
        const QString text = localization.localized(key);
        QCOMPARE(text, expected);
        QCOMPARE(text.isNull(), false);
    }

    void pickedLanguage_data()
    {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("picked");
        QTest::newRow("region matches base language") << QStringList{QStringLiteral("de-AT")} << QStringLiteral("de");
        QTest::newRow("underscore form") << QStringList{QStringLiteral("de_DE")} << QStringLiteral("de");
        QTest::newRow("first supported wins")
            << QStringList{QStringLiteral("fr"), QStringLiteral("en-GB"), QStringLiteral("de")}
            << QStringLiteral("en");
        QTest::newRow("nothing supported") << QStringList{QStringLiteral("ja")} << QStringLiteral("en");
    }

    void pickedLanguage()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QString, picked);
        QCOMPARE(Localization(fullTables, preferred).pickedLanguage(), picked);
    }

    void shippedLanguagesHoldExactlyTheEnglishKeys()
    {
        const QDir dir(QStringLiteral(SHIPPED_TABLES_DIR));
        const QStringList files = dir.entryList({QStringLiteral("ulvex_*.ts")}, QDir::Files);
        QVERIFY(files.contains(QStringLiteral("ulvex_en.ts")));
        QVERIFY(files.size() >= 3);

        const TableContent english = readTable(dir.filePath(QStringLiteral("ulvex_en.ts")));
        QVERIFY(english.ids.contains(QStringLiteral("app_name")));
        for (const QString &file : files) {
            const TableContent table = readTable(dir.filePath(file));
            QVERIFY2(table.problems.isEmpty(), qPrintable(file + QLatin1Char(' ') + table.problems.join(u", ")));
            const QStringList missing = QSet(english.ids).subtract(table.ids).values();
            const QStringList extra = QSet(table.ids).subtract(english.ids).values();
            QVERIFY2(missing.isEmpty(), qPrintable(file + QStringLiteral(" lacks ") + missing.join(u", ")));
            QVERIFY2(extra.isEmpty(), qPrintable(file + QStringLiteral(" has extra ") + extra.join(u", ")));
        }
    }

    void embeddedTablesAreLoaded()
    {
        const QStringList languages = Localization::instance().availableLanguages();
        for (const char *language : {"de", "en", "ru"})
            QVERIFY2(languages.contains(QLatin1StringView(language)), language);
        QCOMPARE(localized(QStringLiteral("app_name")), QStringLiteral("Ulvex VPN"));
        QCOMPARE(Localization(QStringLiteral(":/i18n"), {QStringLiteral("ru-RU")}).localized(QStringLiteral("quit")),
                 QStringLiteral("Выйти"));
    }
};

QTEST_GUILESS_MAIN(TestLocalization)
#include "tst_localization.moc"
