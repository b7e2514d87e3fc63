/*
 * Tests how Localization picks a table from a list of preferred languages, how a lookup falls back
 * from the picked table to English and then to the key itself, and which layout direction a table
 * brings. Fixture tables in two test folders drive the lookup and picking rows. The embedded
 * ":/i18n" tables, the shared Localization::instance() and the free localized function are checked
 * against the shipped TS sources. readTable parses one TS file into its message ids and a list of
 * problems, and the shipped-language test compares every file's ids with the English file's ids.
 */
#include "resources/Localization.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

#include <map>

namespace {

// Fixture tables that include English, so a key missing from German can still be found there.
const QString fullTables = QStringLiteral(TEST_TABLES_DIR "/full");
// Fixture tables with no English table: when the picked table lacks a key, the lookup has only the
// key itself to return.
const QString tablesWithoutEnglish = QStringLiteral(TEST_TABLES_DIR "/no-english");

// What readTable found in one file; an empty problems list means the file passed.
struct TableContent
{
    // A set, so a repeated id is caught by testing contains before insert.
    QSet<QString> ids;
    QStringList problems;
};

// Reads a shipped TS file: its message ids, and every message left unfinished or without a text.
TableContent readTable(const QString &path)
{
    // A file that cannot be opened is reported as a problem rather than failing here, so the
    // caller's message names the path.
    TableContent content;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        content.problems.append(QStringLiteral("cannot open ") + path);
        return content;
    }
    QXmlStreamReader xml(&file);
    // Kept across elements: a translation belongs to the last message start seen, so its problem
    // is labelled with that message's id.
    QString id;
    while (!xml.atEnd()) {
        // Only start elements matter; text, end tags and comments are skipped.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1StringView("message")) {
            // A message without an id gives an empty string, so two such messages are reported as
            // appearing twice.
            id = xml.attributes().value(QLatin1StringView("id")).toString();
            if (content.ids.contains(id))
                content.problems.append(id + QStringLiteral(": appears twice"));
            content.ids.insert(id);
        } else if (xml.name() == QLatin1StringView("translation")) {
            // Any value of the type attribute counts as not finished, whether it reads unfinished,
            // vanished or obsolete.
            const bool unfinished = !xml.attributes().value(QLatin1StringView("type")).isEmpty();
            // readElementText consumes the translation up to its end tag, so the loop goes on
            // after it. A text of only whitespace counts as empty.
            if (unfinished || xml.readElementText().trimmed().isEmpty())
                content.problems.append(id + QStringLiteral(": no finished translation"));
        }
    }
    // A parse error ends the loop early; reporting it keeps a truncated file from passing as a
    // table with fewer ids.
    if (xml.hasError())
        content.problems.append(path + QStringLiteral(": ") + xml.errorString());
    return content;
}

} // namespace

class TestLocalization final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a fixture folder, the preferred languages in order, the key to look up and
    // the text expected back.
    void lookupFollowsPickedLanguageThenEnglishThenKey_data()
    {
        QTest::addColumn<QString>("tables");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // English comes second in this list, but the rows below show English is consulted even
        // when the list names no English at all.
        const QStringList german{QStringLiteral("de-DE"), QStringLiteral("en-US")};
        QTest::newRow("picked language has the key")
            << fullTables << german << QStringLiteral("greeting") << QStringLiteral("Hallo");
        QTest::newRow("missing in German, present in English")
            << fullTables << german << QStringLiteral("only_in_english") << QStringLiteral("English only");
        QTest::newRow("missing everywhere") << fullTables << german << QStringLiteral("text_select_server")
                                            << QStringLiteral("text_select_server");
        // Compiled tables cannot hold an empty text: lrelease stores it as "not translated", so the
        // lookup falls back as for a missing key. The shipped tables are checked to have none.
        QTest::newRow("empty text falls back like a missing one")
            << fullTables << german << QStringLiteral("empty_in_german") << QStringLiteral("Not empty");
        // When English is itself the picked table there is no further table to try, so the key
        // comes back.
        QTest::newRow("bare en first, key missing") << fullTables << QStringList{QStringLiteral("en")}
                                                    << QStringLiteral("nowhere") << QStringLiteral("nowhere");
        QTest::newRow("en-US first consults English")
            << fullTables << QStringList{QStringLiteral("en-US")} << QStringLiteral("only_in_english")
            << QStringLiteral("English only");
        QTest::newRow("no English tables")
            << tablesWithoutEnglish << german << QStringLiteral("only_in_english")
            << QStringLiteral("only_in_english");
        // An empty preference list picks English: "greeting" gives the English text, not the key.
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
        // Even a key that falls back to itself must come back as a real string, never a null
        // QString.
        QCOMPARE(text.isNull(), false);
    }

    void pickedLanguage_data()
    {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("picked");
        // A region tag matches its base language table, and an underscore separator is read like a
        // hyphen.
        QTest::newRow("region matches base language")
            << QStringList{QStringLiteral("de-AT")} << QStringLiteral("de");
        QTest::newRow("underscore form") << QStringList{QStringLiteral("de_DE")} << QStringLiteral("de");
        // The list is tried in order: "fr" has no table and is skipped, then "en-GB" matches
        // English before "de" is reached.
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
        // At least eleven files, one per language listed in embeddedTablesAreLoaded.
        QVERIFY(files.size() >= 11);

        const TableContent english = readTable(dir.filePath(QStringLiteral("ulvex_en.ts")));
        QVERIFY(english.ids.contains(QStringLiteral("app_name")));
        // The English file is in the list too, so its own unfinished texts and duplicates are
        // reported as well.
        for (const QString &file : files) {
            const TableContent table = readTable(dir.filePath(file));
            QVERIFY2(table.problems.isEmpty(),
                     qPrintable(file + QLatin1Char(' ') + table.problems.join(u", ")));
            // QSet copies are subtracted because subtract changes its set in place. For English
            // {a, b} and a table {b, c}, missing is [a] and extra is [c].
            const QStringList missing = QSet(english.ids).subtract(table.ids).values();
            const QStringList extra = QSet(table.ids).subtract(english.ids).values();
            QVERIFY2(missing.isEmpty(), qPrintable(file + QStringLiteral(" lacks ") + missing.join(u", ")));
            QVERIFY2(extra.isEmpty(), qPrintable(file + QStringLiteral(" has extra ") + extra.join(u", ")));
        }
    }

    // The shipped tables, and how a preferred language of the system finds one: by its base language,
    // or by a table of the same language and script.
    void embeddedTablePickedForPreferredLanguage_data()
    {
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        // The preferred tag also names the data row.
        const auto row = [](const char *preferred, const char *picked, Qt::LayoutDirection direction) {
            QTest::newRow(preferred) << QString::fromLatin1(preferred) << QString::fromLatin1(picked)
                                     << direction;
        };
        row("en-GB", "en", Qt::LeftToRight);
        row("de-CH", "de", Qt::LeftToRight);
        row("ru-RU", "ru", Qt::LeftToRight);
        row("es-MX", "es", Qt::LeftToRight);
        row("fr-CA", "fr", Qt::LeftToRight);
        // pt-PT has no table of its own and reaches the pt-BR table by base language.
        row("pt-BR", "pt-BR", Qt::LeftToRight);
        row("pt-PT", "pt-BR", Qt::LeftToRight);
        row("tr-TR", "tr", Qt::LeftToRight);
        row("uk-UA", "uk", Qt::LeftToRight);
        row("fa-IR", "fa", Qt::RightToLeft);
        row("ar-EG", "ar", Qt::RightToLeft);
        row("zh-CN", "zh-CN", Qt::LeftToRight);
        // zh-Hans-SG carries the script of the zh-CN table, so it picks that table despite its
        // region.
        row("zh-Hans-SG", "zh-CN", Qt::LeftToRight);
        row("zh", "zh-CN", Qt::LeftToRight);
        // Traditional characters are another script: no table, so English.
        row("zh-TW", "en", Qt::LeftToRight);
    }

    void embeddedTablePickedForPreferredLanguage()
    {
        QFETCH(QString, preferred);
        QFETCH(QString, picked);
        QFETCH(Qt::LayoutDirection, direction);
        // The tables embedded under the ":/i18n" resource prefix, not the fixture folders.
        const Localization localization(QStringLiteral(":/i18n"), {preferred});
        QCOMPARE(localization.pickedLanguage(), picked);
        QCOMPARE(localization.layoutDirection(), direction);
        // Every picked table, English included, yields a non-empty text for a key used on the
        // screens.
        QVERIFY(!localization.localized(QStringLiteral("action_back")).isEmpty());
    }

    // A text filled in by the program keeps its places, and the launch screen's emphasised words are
    // words of the sentences they emphasise, in every language.
    void everyLanguageKeepsPlacesAndEmphasis()
    {
        // Keys come from the English TS source, so every key the program can ask for is checked in
        // every language.
        const QSet<QString> keys = readTable(QStringLiteral(SHIPPED_TABLES_DIR "/ulvex_en.ts")).ids;
        const Localization english(QStringLiteral(":/i18n"), {QStringLiteral("en")});
        for (const QString &language : Localization::instance().availableLanguages()) {
            const Localization table(QStringLiteral(":/i18n"), {language});
            // Each available language must be picked when asked for alone; otherwise the
            // comparison below would check a fallback table twice.
            QCOMPARE(table.pickedLanguage(), language);
            for (const QString &key : keys) {
                // A translation must keep exactly the placeholders its English text has, so
                // filling in values with arg() puts them in every language.
                for (const QLatin1StringView place : {QLatin1StringView("%1"), QLatin1StringView("%2")})
                    QVERIFY2(english.localized(key).contains(place) == table.localized(key).contains(place),
                             qPrintable(language + u' ' + key + u' ' + place));
            }
            // True when the text of the emphasised words appears verbatim inside the sentence's
            // text of the same language.
            const auto emphasised = [&table](const char *sentence, const char *words) {
                return table.localized(QLatin1StringView(sentence))
                    .contains(table.localized(QLatin1StringView(words)));
            };
            QVERIFY2(emphasised("text_surf_the_web_securily", "text_securily"), qPrintable(language));
            QVERIFY2(emphasised("text_launch_description", "text_premium"), qPrintable(language));
            QVERIFY2(emphasised("text_launch_description", "text_100+"), qPrintable(language));
        }
    }

    void embeddedTablesAreLoaded()
    {
        const QStringList languages = Localization::instance().availableLanguages();
        for (const char *language : {"ar", "de", "en", "es", "fa", "fr", "pt-BR", "ru", "tr", "uk", "zh-CN"})
            QVERIFY2(languages.contains(QLatin1StringView(language)), language);
        // The free localized function answers from the process-wide instance.
        QCOMPARE(localized(QStringLiteral("app_name")), QStringLiteral("Ulvex VPN"));
        // A text picked up from the Russian table, proving an embedded non-English table is read,
        // not only English.
        QCOMPARE(Localization(QStringLiteral(":/i18n"), {QStringLiteral("ru-RU")})
                     .localized(QStringLiteral("quit")),
                 QStringLiteral("Выйти"));
    }
};

QTEST_GUILESS_MAIN(TestLocalization)
#include "tst_localization.moc"
