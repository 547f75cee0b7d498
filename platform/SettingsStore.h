#pragma once

#include <QList>
#include <QString>

#include <utility>

// The per-user integer settings: organization "Varnel PC Program of Morwell", application =
// the program's base name, one group per section. A missing value reads as the default.
class SettingsStore {
public:
    static constexpr const char *kOrganization = "Varnel PC Program of Morwell";
    static constexpr const char *kInitialization = "Initialization";
    static constexpr const char *kPreviousSetValue = "PreviousSetValue";

    explicit SettingsStore(QString baseName) : baseName_(std::move(baseName)) {}

    int readInt(const char *section, const char *key, int fallback) const;
    void writeInt(const char *section, const char *key, int value) const;
    // Several values of one section in one write of the store: each write reaches the disk
    // before it returns, which the window waits for.
    void writeInts(const char *section, const QList<std::pair<const char *, int>> &values) const;
    QString readString(const char *section, const char *key, const QString &fallback) const;
    void writeString(const char *section, const char *key, const QString &value) const;

    const QString &baseName() const { return baseName_; }

private:
    QString baseName_;
};
