/*
 * Keeps the spelling settings and one lazily loaded SpellChecker for the program, and builds the
 * spelling menus. Whether checking is on and which dictionary is chosen live only in the settings
 * store and are read again on each call. checker() tries each choice's dictionary once,
 * remembering a failure as well, and choose() discards the checker so the next call reloads it.
 * Context menus get corrections through offerCorrections, and changed() announces anything that
 * can alter the marks.
 */
#include "spelling/Spelling.h"

#include "platform/SettingsStore.h"

#include <QAction>
#include <QActionGroup>
#include <QFont>
#include <QMenu>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString enabledKey = QStringLiteral("CheckSpelling");
const QString languageKey = QStringLiteral("SpellingLanguage");
// More would push the standard editing commands far down the menu.
constexpr int suggestionsShown = 8;

// A word or name as a menu caption: an ampersand shows as itself.
QString caption(QString text)
{
    // Qt reads a single & as a mnemonic marker, so it is doubled: "R&D" becomes "R&&D".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

Spelling::Spelling(SettingsStore& settings, QString personalWordsPath,
                   QStringList dictionaryFolders, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_personalWordsPath(std::move(personalWordsPath))
    , m_installed(SpellDictionaries::installed(dictionaryFolders))
{}

Spelling::~Spelling() = default;

QString Spelling::defaultPersonalWordsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/personal-words.txt");
}

bool Spelling::isEnabled() const
{
    const QVariant stored = m_settings.value(enabledKey);
    // An unset key counts as on, so checking starts enabled for a new user.
    return !stored.isValid() || stored.toBool();
}

std::optional<SpellDictionary> Spelling::chosenDictionary() const
{
    // A stored name wins only while that dictionary is still installed; choose(QString()) stores
    // an empty name to follow the system language.
    const QString chosen = m_settings.value(languageKey).toString();
    for (const SpellDictionary& dictionary : m_installed) {
        if (dictionary.name == chosen)
            return dictionary;
    }
    // None chosen, or the chosen one was removed since: the system's language.
    return SpellDictionaries::forLocale(m_installed, QLocale::system());
}

SpellChecker* Spelling::checker()
{
    // Checked on every call, so turning checking off takes effect at once while a loaded checker
    // is kept.
    if (!isEnabled())
        return nullptr;
    // m_loadTried stops a failed or impossible load from being retried on every keystroke;
    // choose() resets it.
    if (!m_checker && !m_loadTried) {
        m_loadTried = true;
        if (const std::optional<SpellDictionary> dictionary = chosenDictionary()) {
            try {
                m_checker = std::make_unique<SpellChecker>(*dictionary, m_personalWordsPath);
            } catch (const SpellingError& error) {
                // A broken dictionary leaves m_checker null, so callers treat spelling as off.
                qWarning("Spelling is not checked: %s", qUtf8Printable(error.message()));
            }
        }
    }
    return m_checker.get();
}

void Spelling::setEnabled(bool on)
{
    m_settings.setValue(enabledKey, on);
    Q_EMIT changed();
}

void Spelling::choose(const QString& dictionaryName)
{
    m_settings.setValue(languageKey, dictionaryName);
    // The old checker is dropped at once; the next checker() call loads the new choice, personal
    // words included.
    m_checker.reset();
    m_loadTried = false;
    Q_EMIT changed();
}

QMenu* Spelling::makeMenu(QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("Spe&lling"), parent);
    menu->setObjectName(QStringLiteral("mnuSpelling"));
    QAction* check = menu->addAction(QStringLiteral("&Check Spelling as You Type"));
    check->setObjectName(QStringLiteral("mnuCheckSpelling"));
    check->setCheckable(true);
    connect(check, &QAction::toggled, this, &Spelling::setEnabled);
    QMenu* languages = menu->addMenu(QStringLiteral("&Language"));
    languages->setObjectName(QStringLiteral("mnuSpellingLanguage"));
    // Shown as they stand each time, so the menu never disagrees with the settings.
    connect(menu, &QMenu::aboutToShow, this, [this, check, languages] {
        // Blocked so that setting the tick to the stored value does not emit toggled and write the
        // setting back.
        const QSignalBlocker quiet(check);
        check->setChecked(isEnabled());
        fillLanguages(*languages);
    });
    check->setChecked(isEnabled());
    fillLanguages(*languages);
    return menu;
}

void Spelling::fillLanguages(QMenu& languages)
{
    // The groups of earlier fillings go with the actions they held.
    qDeleteAll(languages.findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
    languages.clear();
    if (m_installed.isEmpty()) {
        QAction* none = languages.addAction(QStringLiteral("No Spelling Dictionaries Installed"));
        none->setObjectName(QStringLiteral("mnuNoDictionaries"));
        none->setEnabled(false);
        return;
    }
    // One exclusive group makes the system entry and the dictionaries behave as radio items.
    auto* group = new QActionGroup(&languages);
    const QString chosen = m_settings.value(languageKey).toString();
    const std::optional<SpellDictionary> system =
        SpellDictionaries::forLocale(m_installed, QLocale::system());
    QAction* followSystem = languages.addAction(
        system ? QStringLiteral("&System Language: %1").arg(caption(system->displayName()))
               : QStringLiteral("&System Language: None Installed"));
    followSystem->setObjectName(QStringLiteral("mnuSystemLanguage"));
    languages.addSeparator();

    // If the stored name matches no installed dictionary, the system entry gets the tick, in line
    // with chosenDictionary's fallback.
    bool chosenFound = false;
    for (const SpellDictionary& dictionary : m_installed) {
        // Two dictionaries of one language and country are told apart by their names.
        const bool twin = std::count_if(m_installed.cbegin(), m_installed.cend(),
                                        [&](const SpellDictionary& other) {
                                            return other.displayName() == dictionary.displayName();
                                        }) > 1;
        QAction* language = languages.addAction(
            twin ? QStringLiteral("%1 — %2").arg(caption(dictionary.displayName()),
                                                 caption(dictionary.name))
                 : caption(dictionary.displayName()));
        language->setObjectName(QStringLiteral("mnuLanguage(%1)").arg(dictionary.name));
        language->setCheckable(true);
        language->setChecked(dictionary.name == chosen);
        chosenFound = chosenFound || dictionary.name == chosen;
        group->addAction(language);
        connect(language, &QAction::triggered, this,
                [this, name = dictionary.name] { choose(name); });
    }
    followSystem->setCheckable(true);
    followSystem->setChecked(!chosenFound);
    group->addAction(followSystem);
    // An empty name makes chosenDictionary fall back to the system language.
    connect(followSystem, &QAction::triggered, this, [this] { choose(QString()); });
}

bool Spelling::offerCorrections(QMenu& menu, QAction* before, const QString& word,
                                const std::function<void(const QString&)>& replace)
{
    SpellChecker* const spell = checker();
    // Adds nothing when checking is off or failed, or the word is correct, so the caller's menu
    // keeps only its own commands.
    if (!spell || word.isEmpty() || spell->isCorrect(word))
        return false;
    QList<QAction*> added;
    const QStringList suggestions = spell->suggestions(word).mid(0, suggestionsShown);
    for (const QString& suggestion : suggestions) {
        auto* action = new QAction(caption(suggestion), &menu);
        action->setObjectName(QStringLiteral("mnuSuggestion"));
        QFont font = action->font();
        font.setBold(true);
        action->setFont(font);
        // `replace` and the suggestion are copied into the handler, which runs later when the
        // action is triggered.
        connect(action, &QAction::triggered, this, [replace, suggestion] { replace(suggestion); });
        added.append(action);
    }
    if (suggestions.isEmpty()) {
        auto* none = new QAction(QStringLiteral("No Suggestions"), &menu);
        none->setObjectName(QStringLiteral("mnuNoSuggestions"));
        none->setEnabled(false);
        added.append(none);
    }
    auto* add = new QAction(QStringLiteral("Add to Dictionary"), &menu);
    add->setObjectName(QStringLiteral("mnuAddToDictionary"));
    // The checker is fetched again when triggered rather than captured, so one replaced by
    // choose() in the meantime is not used.
    connect(add, &QAction::triggered, this, [this, word] {
        SpellChecker* const spell = checker();
        if (!spell)
            return;
        QString error;
        if (!spell->addToDictionary(word, &error))
            Q_EMIT failed(error);
        Q_EMIT changed();
    });
    auto* ignore = new QAction(QStringLiteral("Ignore"), &menu);
    ignore->setObjectName(QStringLiteral("mnuIgnore"));
    connect(ignore, &QAction::triggered, this, [this, word] {
        if (SpellChecker* const spell = checker()) {
            spell->ignore(word);
            Q_EMIT changed();
        }
    });
    auto* separator = new QAction(&menu);
    separator->setSeparator(true);
    added << add << ignore << separator;
    // Inserted before `before`; a null `before` appends them to the end of the menu.
    menu.insertActions(before, added);
    return true;
}
