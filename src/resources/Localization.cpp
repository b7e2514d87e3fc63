#include "Localization.h"

#include <QDir>
#include <QLocale>

namespace {

const QString developmentLanguage = QStringLiteral("en");
const QString tablePrefix = QStringLiteral("ulvex_");

QString baseLanguage(const QString &language)
{
    return language.section(QLatin1Char('-'), 0, 0);
}

} // namespace

const Localization &Localization::instance()
{
    static const Localization embedded(QStringLiteral(":/i18n"), QLocale::system().uiLanguages());
    return embedded;
}

Localization::Localization(const QString &directory, QStringList preferredLanguages)
    : m_preferredLanguages(std::move(preferredLanguages))
{
    const QDir dir(directory);
    // Picked by hand: a name filter is a regular expression, and compiling it loads the whole PCRE2
    // library on the way to the first frame.
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString &file : files) {
        if (!file.startsWith(tablePrefix, Qt::CaseInsensitive) ||
            !file.endsWith(QLatin1String(".qm"), Qt::CaseInsensitive))
            continue;
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(dir.filePath(file)))
            continue;
        QString language = file.mid(tablePrefix.size());
        language.chop(3);
        language.replace(QLatin1Char('_'), QLatin1Char('-'));
        m_tables.emplace(language, std::move(translator));
    }
    m_pickedLanguage = pickLanguage();
}

Localization::~Localization() = default;

QStringList Localization::availableLanguages() const
{
    QStringList languages;
    for (const auto &entry : m_tables)
        languages.append(entry.first);
    return languages;
}

// Like the platforms that pick an application's language for it: the first preferred language with a
// table, matched exactly, by its base language, or by a table of the same language in the same
// script (Portuguese of Portugal reads the Brazilian table, Chinese of Singapore the simplified one,
// Chinese of Taiwan, written in traditional characters, does not), else the development language.
QString Localization::pickLanguage() const
{
    for (QString preferred : m_preferredLanguages) {
        preferred.replace(QLatin1Char('_'), QLatin1Char('-'));
        if (m_tables.count(preferred))
            return preferred;
        if (m_tables.count(baseLanguage(preferred)))
            return baseLanguage(preferred);
        if (const QString sameScript = tableInScriptOf(preferred); !sameScript.isEmpty())
            return sameScript;
    }
    if (m_tables.count(developmentLanguage))
        return developmentLanguage;
    return m_tables.empty() ? QString() : m_tables.begin()->first;
}

QString Localization::tableInScriptOf(const QString &language) const
{
    const QLocale wanted(language);
    if (wanted.language() == QLocale::C || wanted.language() == QLocale::AnyLanguage)
        return {};
    for (const auto &entry : m_tables) {
        const QLocale table(entry.first);
        if (table.language() == wanted.language() && table.script() == wanted.script())
            return entry.first;
    }
    return {};
}

Qt::LayoutDirection Localization::layoutDirection() const
{
    return m_pickedLanguage.isEmpty() ? Qt::LeftToRight : QLocale(m_pickedLanguage).textDirection();
}

const QTranslator *Localization::table(const QString &language) const
{
    const auto found = m_tables.find(language);
    return found == m_tables.end() ? nullptr : found->second.get();
}

QString Localization::lookUp(const QTranslator *table, const QString &key)
{
    if (!table)
        return key;
    const QString text = table->translate(nullptr, key.toUtf8().constData());
    return text.isNull() ? key : text;
}

QString Localization::localized(const QString &key) const
{
    const QString text = lookUp(table(m_pickedLanguage), key);
    if (text != key)
        return text;
    if (!m_preferredLanguages.isEmpty() && m_preferredLanguages.constFirst() == developmentLanguage)
        return key;
    const QTranslator *english = table(developmentLanguage);
    if (!english)
        return key;
    return lookUp(english, key);
}

QString localized(const QString &key)
{
    return Localization::instance().localized(key);
}
