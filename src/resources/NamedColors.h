#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringView>

// The interface's palette: colours looked up by name. The application's table is built once, on
// first use, and kept for the rest of the run. A name the table lacks yields an invalid QColor, which
// every control takes as "keep the platform default".
class NamedColors final
{
    Q_DISABLE_COPY_MOVE(NamedColors)

public:
    // The accent colour; every table must have it.
    static inline const QString accentName = QStringLiteral("BackgroundBlue");

    // The application's palette.
    static const NamedColors &shared();

    // Shorthand for shared().value(name).
    static QColor color(QStringView name);

    explicit NamedColors(QHash<QString, QColor> table);

    // The colour of that name, or an invalid QColor. A table without the accent colour is a packaging
    // fault: asking it for the accent stops the program.
    QColor value(QStringView name) const;

    // Every name of the table.
    QStringList names() const;

private:
    const QHash<QString, QColor> m_table;
};
