#include "platform/FileTypeRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// GLib's strings and objects, each released by GLib's own function.
template <auto release>
struct GLibRelease {
    template <class T>
    void operator()(T* pointer) const
    {
        release(pointer);
    }
};
using GLibString = std::unique_ptr<gchar, GLibRelease<g_free>>;
using GLibStrings = std::unique_ptr<gchar*, GLibRelease<g_strfreev>>;
using GLibError = std::unique_ptr<GError, GLibRelease<g_error_free>>;
template <class T>
using GLibObject = std::unique_ptr<T, GLibRelease<g_object_unref>>;
using GLibKeyFile = std::unique_ptr<GKeyFile, GLibRelease<g_key_file_free>>;

const QString mimePackageResource = QStringLiteral(":/desktop/velloran-mime.xml");
// The desktop entry as installed, configured from resources/desktop/velloran.desktop.in.
const QString desktopEntryResource = QStringLiteral(":/desktop/velloran.desktop");
// The tools that rebuild the desktop's caches may be slow on a loaded machine, but must never
// hold up the start for long.
constexpr int toolTimeoutMs = 30'000;

// Removes the probe file however the question about it ends.
class ProbeFileGuard final {
public:
    explicit ProbeFileGuard(QString path)
        : m_path(std::move(path))
    {}
    Q_DISABLE_COPY_MOVE(ProbeFileGuard)
    ~ProbeFileGuard()
    {
        if (!QFile::remove(m_path))
            qWarning("Cannot remove the probe file %s", qUtf8Printable(m_path));
    }

private:
    QString m_path;
};

// The program a desktop entry's command line starts, as an absolute path with symbolic links
// resolved (the running program's own path has them resolved too); empty when it starts none.
QString programOf(const char* commandLine)
{
    // GIO's own idea of the executable is cut at the first space even inside quotes; split by
    // the shell rules that desktop entries follow, a quoted path stays whole.
    gchar** rawArguments = nullptr;
    if (!commandLine || !g_shell_parse_argv(commandLine, nullptr, &rawArguments, nullptr))
        return {};
    const GLibStrings arguments(rawArguments);
    // "%%" is a desktop entry's way of writing "%".
    const QByteArray program = QByteArray(arguments.get()[0]).replace("%%", "%");
    const GLibString found(g_find_program_in_path(program.constData()));
    if (!found)
        return {};
    const QString absolute = QFile::decodeName(found.get());
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    return canonical.isEmpty() ? absolute : canonical;
}

// The program that the desktop's default handler for this file's type starts, as an absolute
// path with symbolic links resolved (the running program's own path has them resolved too).
QString defaultProgramFor(const QString& filePath)
{
    // Decided by the name alone, as for any file: an empty file has no content to look at.
    gboolean uncertain = FALSE;
    const GLibString type(
        g_content_type_guess(QFile::encodeName(filePath).constData(), nullptr, 0, &uncertain));
    if (!type || g_content_type_is_unknown(type.get()))
        return {};
    const GLibObject<GAppInfo> handler(g_app_info_get_default_for_type(type.get(), FALSE));
    return handler ? programOf(g_app_info_get_commandline(handler.get())) : QString();
}

QByteArray resource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("The program lacks its resource %s", qUtf8Printable(path));
        return {};
    }
    return file.readAll();
}

// The program path as the first argument of a desktop entry's Exec key. Quoted only when it holds
// a character the desktop entry rules reserve; inside the quotes " ` $ \ take a backslash. A "%"
// is doubled, since a single one starts a field code.
QString execArgument(const QString& program)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    static const QString escapedInQuotes = QStringLiteral("\"`$\\");
    const bool quoted =
        std::any_of(program.begin(), program.end(), [](QChar c) { return reserved.contains(c); });
    QString argument;
    if (quoted)
        argument += QLatin1Char('"');
    for (const QChar c : program) {
        if (quoted && escapedInQuotes.contains(c))
            argument += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            argument += QLatin1Char('%');
        argument += c;
    }
    if (quoted)
        argument += QLatin1Char('"');
    return argument;
}

// A desktop entry's string value: backslash, newline, tab and carriage return are escaped. This
// comes on top of the quoting above, so a backslash in a quoted path ends up as four. (GLib's own
// setter leaves a tab inside a value as it is, which the desktop entry rules do not allow.)
QString entryValue(const QString& text)
{
    QString value;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            value += QLatin1String("\\\\");
            break;
        case '\n':
            value += QLatin1String("\\n");
            break;
        case '\t':
            value += QLatin1String("\\t");
            break;
        case '\r':
            value += QLatin1String("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

// The installed desktop entry with `program` on its Exec line, so that the menu shows the same
// entry whether the package or a per-user registration put it there; empty when it cannot be read.
QByteArray desktopEntry(const QString& program)
{
    const QByteArray installed = resource(desktopEntryResource);
    const GLibKeyFile entry(g_key_file_new());
    GError* rawError = nullptr;
    if (!g_key_file_load_from_data(
            entry.get(), installed.constData(), gsize(installed.size()),
            GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS), &rawError)) {
        const GLibError error(rawError);
        qWarning("The program's desktop entry cannot be read: %s", error ? error->message : "");
        return {};
    }
    const QString exec = entryValue(execArgument(program) + QStringLiteral(" %f"));
    g_key_file_set_value(entry.get(), G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC,
                         exec.toUtf8().constData());
    gsize length = 0;
    const GLibString text(g_key_file_to_data(entry.get(), &length, nullptr));
    return QByteArray(text.get(), qsizetype(length));
}

// Replaces the file as a whole, so a reader never sees half of it.
bool writeFile(const QString& path, const QByteArray& contents)
{
    QSaveFile file(path);
    if (QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
        file.write(contents) == contents.size() && file.commit())
        return true;
    qWarning("Cannot write %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
    return false;
}

// Runs one of the desktop's cache tools when it is installed. Without it, or when it fails, the
// desktop picks the change up later by itself, so the outcome is only logged.
void runTool(const QString& name, const QString& folder)
{
    const QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty())
        return;
    QProcess process;
    process.setProgram(tool);
    process.setArguments({folder});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForFinished(toolTimeoutMs)) {
        qWarning("%s did not finish: %s", qUtf8Printable(name),
                 qUtf8Printable(process.errorString()));
        process.kill();
        // Reaps the killed child; it ends at once on SIGKILL.
        process.waitForFinished();
        return;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qWarning("%s failed on %s", qUtf8Printable(name), qUtf8Printable(folder));
}

} // namespace

DesktopFileTypeRegistry::DesktopFileTypeRegistry(QString executablePath)
    : m_executablePath(std::move(executablePath))
{}

QString DesktopFileTypeRegistry::mimeType()
{
    static const QString type = [] {
        QXmlStreamReader xml(resource(mimePackageResource));
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("mime-type"))
                return xml.attributes().value(QLatin1String("type")).toString();
            if (xml.name() != QLatin1String("mime-info"))
                xml.skipCurrentElement();
        }
        qWarning("The MIME package declares no type");
        return QString();
    }();
    return type;
}

DesktopFileTypeRegistry::ProbeFile
DesktopFileTypeRegistry::GetTempProbeFile(const QString& extension)
{
    const QString suffix =
        extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    QString folder = qEnvironmentVariable("TEMP");
    // The file-system root, where such a probe would otherwise go, is not the user's to write.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    for (int n = 0; n <= std::numeric_limits<quint16>::max(); ++n) {
        const QString name = QStringLiteral("tmp%1").arg(n) + suffix;
        const QFileInfo candidate(folder + name);
        // A dangling symbolic link does not "exist", but its name is taken all the same.
        if (!candidate.exists() && !candidate.isSymLink())
            return {folder, name};
    }
    return {folder, {}};
}

QString DesktopFileTypeRegistry::GetAssociatedExecutable(const QString& extension)
{
    const ProbeFile probe = GetTempProbeFile(extension);
    if (probe.name.isEmpty())
        return {};
    const QString path = probe.folder + probe.name;
    QFile file(path);
    // NewOnly: a file that appeared under this name since it was chosen is left alone.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {};
    file.close();
    const ProbeFileGuard removeProbe(path);
    return defaultProgramFor(path);
}

bool DesktopFileTypeRegistry::IsFileTypeRegistered()
{
    const QString program =
        m_executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : m_executablePath;
    return program == GetAssociatedExecutable(QStringLiteral("udj"));
}

// The extension, type name and description are those of the shipped MIME package (its glob, and
// its comment), and icon 1, the update files' own icon, is what goes into the icon theme below;
// the package stays the one place that declares them.
void DesktopFileTypeRegistry::RegisterFileType(const QString& executablePath, const QString&,
                                               const QString&, const QString&, int)
{
    // A write that fails is logged by writeFile and otherwise passed over (see the header).
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString type = mimeType();

    writeFile(dataHome + QStringLiteral("/mime/packages/velloran.xml"),
              resource(mimePackageResource));

    // The icon theme's name for a type's icon is the type with "/" turned into "-".
    const QString iconName = QString(type).replace(QLatin1Char('/'), QLatin1Char('-'));
    static const QRegularExpression sizeInName(QStringLiteral("^udj-(\\d+)\\.png$"));
    QDirIterator icons(QStringLiteral(":/icons"), {QStringLiteral("udj-*.png")});
    while (icons.hasNext()) {
        const QString icon = icons.next();
        const QRegularExpressionMatch size = sizeInName.match(icons.fileName());
        if (!size.hasMatch())
            continue;
        writeFile(dataHome + QStringLiteral("/icons/hicolor/%1x%1/mimetypes/%2.png")
                                 .arg(size.captured(1), iconName),
                  resource(icon));
    }

    const QString entryPath = dataHome + QStringLiteral("/applications/") + desktopEntryName();
    const QByteArray entryText = desktopEntry(executablePath);
    if (!entryText.isEmpty() && writeFile(entryPath, entryText)) {
        // GIO writes mimeapps.list the way every reader of it expects.
        const GLibObject<GDesktopAppInfo> entry(
            g_desktop_app_info_new_from_filename(QFile::encodeName(entryPath).constData()));
        GError* rawError = nullptr;
        if (!entry) {
            qWarning("GIO does not accept %s", qUtf8Printable(entryPath));
        } else if (!g_app_info_set_as_default_for_type(G_APP_INFO(entry.get()),
                                                       type.toUtf8().constData(), &rawError)) {
            const GLibError error(rawError);
            qWarning("Cannot make Velloran the default for %s: %s", qUtf8Printable(type),
                     error ? error->message : "");
        }
    }

    runTool(QStringLiteral("update-mime-database"), dataHome + QStringLiteral("/mime"));
    runTool(QStringLiteral("update-desktop-database"), dataHome + QStringLiteral("/applications"));
}
