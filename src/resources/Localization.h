#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>

#include <map>
#include <memory>

// The string tables of every shipped language and the lookup that turns a text key into the text of
// the interface language. The interface language is picked once from the user's preferred languages
// and the tables that exist; a key missing there falls back to English, then to the key itself.
class Localization final
{
    Q_DISABLE_COPY_MOVE(Localization)

public:
    // The tables embedded in the program, picked for QLocale::uiLanguages().
    static const Localization &instance();

    // Loads every "ulvex_<language>.qm" found in the directory.
    Localization(const QString &directory, QStringList preferredLanguages);
    ~Localization();

    QString localized(const QString &key) const;

    QString pickedLanguage() const { return m_pickedLanguage; }
    // Right to left for the languages written so (Persian, Arabic): the whole interface mirrors.
    Qt::LayoutDirection layoutDirection() const;
    QStringList availableLanguages() const;

private:
    // The table's text for the key, or the key itself when the table lacks it.
    static QString lookUp(const QTranslator *table, const QString &key);
    QString pickLanguage() const;
    // The table of the language's own language and script, if one exists.
    QString tableInScriptOf(const QString &language) const;
    const QTranslator *table(const QString &language) const;

    const QStringList m_preferredLanguages;
    std::map<QString, std::unique_ptr<QTranslator>> m_tables;
    QString m_pickedLanguage;
};

// The interface language's text for a key.
QString localized(const QString &key);
