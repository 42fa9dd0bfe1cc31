#pragma once

#include "spelling/SpellChecker.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;
class SettingsStore;

// Spelling as the user set it up: on or off, in the system's language or one chosen among the
// installed dictionaries (both remembered), with the words the user added or ignored. Gives the
// Spelling menu and the corrections offered on right-click; the boxes that mark words ask it for
// the checker and mark again when it changes.
class Spelling final : public QObject {
    Q_OBJECT
public:
    // `personalWordsPath`: the user's own words; `dictionaryFolders`: where to look for hunspell
    // dictionaries.
    Spelling(SettingsStore& settings, QString personalWordsPath,
             QStringList dictionaryFolders = SpellDictionaries::defaultFolders(),
             QObject* parent = nullptr);
    ~Spelling() override;
    Q_DISABLE_COPY_MOVE(Spelling)

    // The user's own words in their data folder.
    static QString defaultPersonalWordsPath();

    // Whether spelling is checked as the user types (the choice in the menu, on by default).
    bool isEnabled() const;
    // The checker to mark words with; null while spelling is off, or when no dictionary is
    // installed or the chosen one cannot be read (logged once). Loaded when first asked for.
    SpellChecker* checker();

    // The Spelling menu, kept up to date with the choices. Owned by `parent`.
    QMenu* makeMenu(QWidget* parent);

    // For a misspelled word: its suggestions (a click calls `replace` with one), "Add to
    // Dictionary" and "Ignore", put before `before` (at the end when null). False, and nothing
    // added, for a word spelled right or while there is no checker.
    bool offerCorrections(QMenu& menu, QAction* before, const QString& word,
                          const std::function<void(const QString&)>& replace);

Q_SIGNALS:
    // Words may be marked differently now: spelling switched, the language changed, a word added
    // or ignored.
    void changed();
    // Something the user asked for could not be done; `message` says what and why.
    void failed(const QString& message);

private:
    // The dictionary chosen in the menu, else the one for the system's language.
    std::optional<SpellDictionary> chosenDictionary() const;
    void choose(const QString& dictionaryName);
    void setEnabled(bool enabled);
    void fillLanguages(QMenu& languages);

    SettingsStore& m_settings;
    QString m_personalWordsPath;
    QList<SpellDictionary> m_installed;
    std::unique_ptr<SpellChecker> m_checker;
    // Loading was tried for the chosen dictionary: a failure is not tried again on every word.
    bool m_loadTried = false;
};
