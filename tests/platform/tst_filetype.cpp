/*
 * Checks that the program registers itself as the handler of *.udj update files on a Linux
 * desktop: a MIME package and cache, icons, a desktop entry and a default in mimeapps.list. All of
 * these live inside folders the test makes and points the XDG variables at. main() doubles as the
 * child process that the tests start through runSelf(), so each registration or association query
 * runs in a fresh process. The tests compare written files with the bundled resources and snapshot
 * folders to prove that a repeated start writes nothing. They also check how the program path is
 * quoted in the entry's Exec line and where the temporary probe file would go.
 */
#include "fakes/TestEnvironment.h"
#include "platform/FileTypeRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>

#include <sys/stat.h>

#include <memory>

// Each start of the program runs in a child process of this test, as a real start would: GIO
// keeps what it has read for the life of a process, so only a fresh process shows what the
// desktop now answers.
//   tst_filetype --start <program>   checks and, when needed, registers <program>; prints
//                                    "registered" or "unchanged"
//   tst_filetype --associated        prints the program that opens *.udj files

namespace {

// The MIME type a registration is expected to give *.udj; claimForOtherProgram(false) also claims
// it directly for the other program.
const QString updateType = QStringLiteral("application/x-dream-keywords-update");

// The child inherits this process's environment, including the XDG and TEMP folders that init
// sets, and its stderr reaches the test log. A crash, a non-zero exit or a failure to start
// returns a text beginning "failed: ", which a QCOMPARE against the expected output then shows.
QString runSelf(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("failed: ") + process.errorString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString start(const QString& program)
{
    return runSelf({QStringLiteral("--start"), program});
}

QString associated()
{
    return runSelf({QStringLiteral("--associated")});
}

// An unreadable file gives the marker "(missing)" instead of empty bytes, so a failed comparison
// names the cause.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Makes the parent folders first; any failure ends the run, because the later checks would then
// mean nothing.
void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly) ||
        file.write(contents) != contents.size())
        qFatal("Cannot write %s", qUtf8Printable(path));
}

// The keys of a desktop entry or a mimeapps.list group, values as written in the file.
QMap<QString, QString> group(const QString& path, const QString& name)
{
    // A header line switches the group on or off, and only lines with '=' inside the named group
    // count. The key is the text before the first '=' and the value is everything after it, so
    // "Exec=a=b %f" gives key "Exec" and value "a=b %f". A repeated key keeps its last value, and
    // a missing file gives an empty map.
    QMap<QString, QString> keys;
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1Char('[') + name + QLatin1Char(']');
        else if (inGroup && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

// Every file under a folder with its identity, time stamp and contents: any write shows.
struct FileState {
    // A replaced file changes its inode, and an in-place rewrite changes its time stamp even when
    // the bytes are the same; the contents catch the rest.
    ino_t inode;
    qint64 seconds;
    long nanoseconds;
    QByteArray contents;
    // Defaulted so that whole maps of states can be compared in QCOMPARE.
    bool operator==(const FileState&) const = default;
};

// Walks the folder and its subfolders, hidden and system files included, and ends the run on a
// file that cannot be stat'ed. Keyed by path, so an added or removed file also makes two snapshots
// differ.
QMap<QString, FileState> snapshot(const QString& folder)
{
    QMap<QString, FileState> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            qFatal("Cannot stat %s", qUtf8Printable(path));
        files.insert(
            path, {status.st_ino, status.st_mtim.tv_sec, status.st_mtim.tv_nsec, readFile(path)});
    }
    return files;
}

// QProcess::execute waits for the tool; a non-zero result, whether from an exit code, a crash or a
// failure to start, is fatal.
void runTool(const QString& tool, const QStringList& arguments)
{
    if (QProcess::execute(tool, arguments) != 0)
        qFatal("%s failed", qUtf8Printable(tool));
}

} // namespace

class tst_FileType final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void firstStartRegisters();
    void nextStartWritesNothing();
    void anotherProgramIsTakenOver_data();
    void anotherProgramIsTakenOver();
    void movedProgramRegistersAgain_data();
    void movedProgramRegistersAgain();
    void programPathIsQuoted_data();
    void programPathIsQuoted();
    void probeFolder_data();
    void probeFolder();
    void probeSkipsTakenNamesAndLeavesNothing();

private:
    // The tests expect the registration's files in these folders under m_base.
    QString dataHome() const { return m_base + QStringLiteral("/xdg_data_home"); }
    QString configHome() const { return m_base + QStringLiteral("/xdg_config_home"); }
    QString entryPath() const
    {
        return dataHome() + QStringLiteral("/applications/velloran.desktop");
    }
    // An executable file at the path below the test's folder: GIO passes over desktop entries
    // whose program does not exist.
    QString makeProgram(const QString& relativePath) const;
    // Another program, "other.desktop", made the default handler of update files: for our own
    // type, or for a type of its own that claims *.udj too (named to sort before ours, which
    // wins a tie between equally weighted globs).
    QString claimForOtherProgram(bool ownType) const;

    std::unique_ptr<TestEnvironment> m_environment;
    // The environment's folder in canonical form; every test path is built on it.
    QString m_base;
    // The folder TEMP points at after init, under m_base.
    QString m_temp;
};

void tst_FileType::init()
{
    // claimForOtherProgram runs this tool, and firstStartRegisters expects a mime.cache, so the
    // tests cannot pass without it.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty(),
             "update-mime-database (Debian shared-mime-info) is needed; scripts/setup installs it");
    m_environment = std::make_unique<TestEnvironment>();
    // Canonical, so that expected paths built from it hold no symbolic links or dot segments.
    m_base = QFileInfo(m_environment->path()).canonicalFilePath();
    // Only the test's own folders: the machine's MIME types and handlers stay out of the answers.
    qunsetenv("XDG_CURRENT_DESKTOP");
    // Each variable points at a folder named after it in lower case: XDG_DATA_DIRS at m_base +
    // "/xdg_data_dirs", and TEMP at m_base + "/temp", which is m_temp.
    for (const char* variable : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "TEMP"}) {
        const QString folder = m_base + QLatin1Char('/') + QString::fromLatin1(variable).toLower();
        QVERIFY(QDir().mkpath(folder));
        qputenv(variable, QFile::encodeName(folder));
    }
    m_temp = m_base + QStringLiteral("/temp");
}

QString tst_FileType::makeProgram(const QString& relativePath) const
{
    const QString path = m_base + QLatin1Char('/') + relativePath;
    QFile::remove(path); // absent unless a test makes the same program twice
    // A copy of /bin/true gives a real executable that does nothing, readable, writable and
    // executable by its owner only.
    if (!QDir().mkpath(QFileInfo(path).path()) || !QFile::copy(QStringLiteral("/bin/true"), path) ||
        !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner))
        qFatal("Cannot create the program %s", qUtf8Printable(path));
    return path;
}

QString tst_FileType::claimForOtherProgram(bool ownType) const
{
    // The other program lives in its own folder, apart from bin/.
    const QString program = makeProgram(QStringLiteral("other/viewer"));
    const QString type = ownType ? QStringLiteral("application/x-another-viewer") : updateType;
    // A type of its own needs a package and a rebuilt MIME cache, or the desktop would not map
    // *.udj to it.
    if (ownType) {
        writeFile(dataHome() + QStringLiteral("/mime/packages/other.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                  "  <mime-type type=\"application/x-another-viewer\">\n"
                  "    <comment>Other viewer's file</comment>\n"
                  "    <glob pattern=\"*.udj\"/>\n"
                  "  </mime-type>\n"
                  "</mime-info>\n");
        runTool(QStringLiteral("update-mime-database"), {dataHome() + QStringLiteral("/mime")});
    }
    // Its entry lists the chosen type, and mimeapps.list, written over any earlier one, makes it
    // the default for that type.
    writeFile(dataHome() + QStringLiteral("/applications/other.desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Other Viewer\nExec=%1 %f\n"
                             "MimeType=%2;\n")
                  .arg(program, type)
                  .toUtf8());
    writeFile(configHome() + QStringLiteral("/mimeapps.list"),
              QStringLiteral("[Default Applications]\n%1=other.desktop\n").arg(type).toUtf8());
    return program;
}

void tst_FileType::firstStartRegisters()
{
    const QString program = makeProgram(QStringLiteral("bin/velloran"));
    // Nothing handles *.udj before the first start.
    QCOMPARE(associated(), QString());

    QCOMPARE(start(program), QStringLiteral("registered"));

    QCOMPARE(DesktopFileTypeRegistry::mimeType(), updateType);
    // The written package and icons must equal, byte for byte, the resources bundled with the
    // program.
    QCOMPARE(readFile(dataHome() + QStringLiteral("/mime/packages/velloran.xml")),
             readFile(QStringLiteral(":/desktop/velloran-mime.xml")));
    // The cache shows the MIME database was rebuilt after the package was written.
    QVERIFY(QFile::exists(dataHome() + QStringLiteral("/mime/mime.cache")));
    // One icon per size, and the size fills both numbers of the folder name: 16 gives
    // icons/hicolor/16x16/mimetypes.
    for (const int size : {16, 32, 48, 64, 128}) {
        QCOMPARE(readFile(dataHome() + QStringLiteral("/icons/hicolor/%1x%1/mimetypes/"
                                                      "application-x-dream-keywords-update.png")
                                           .arg(size)),
                 readFile(QStringLiteral(":/icons/udj-%1.png").arg(size)));
    }

    const QMap<QString, QString> entry = group(entryPath(), QStringLiteral("Desktop Entry"));
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Velloran"));
    // The Exec line is the program path followed by %f; this path needs no quoting.
    QCOMPARE(entry.value(QStringLiteral("Exec")), program + QStringLiteral(" %f"));
    QCOMPARE(entry.value(QStringLiteral("Icon")), QStringLiteral("velloran"));
    QCOMPARE(entry.value(QStringLiteral("MimeType")), updateType + QLatin1Char(';'));
    QCOMPARE(entry.value(QStringLiteral("Terminal")), QStringLiteral("false"));
    // Apart from the program it starts, the entry is the one a package installs.
    auto installed =
        group(QStringLiteral(":/desktop/velloran.desktop"), QStringLiteral("Desktop Entry"));
    // Only Exec may differ from the packaged entry, so both maps drop it before they are compared.
    installed.remove(QStringLiteral("Exec"));
    auto written = entry;
    written.remove(QStringLiteral("Exec"));
    QCOMPARE(written, installed);
    // The validator is optional; when it is present, the entry must pass it with exit code 0.
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty())
        QCOMPARE(QProcess::execute(validator, {entryPath()}), 0);

    // mimeapps.list names the written entry as the default for the type.
    QCOMPARE(group(configHome() + QStringLiteral("/mimeapps.list"),
                   QStringLiteral("Default Applications"))
                 .value(updateType),
             QStringLiteral("velloran.desktop"));
    // A fresh child process now resolves *.udj to the program.
    QCOMPARE(associated(), program);

    // The desktop's own tool reads the same answer.
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    // gio mime prints the default application on its first line, ending in ": <desktop file>"; the
    // check is skipped when gio is absent.
    if (!gio.isEmpty()) {
        QProcess query;
        query.start(gio, {QStringLiteral("mime"), updateType});
        QVERIFY(query.waitForFinished(-1));
        const QString answer = QString::fromUtf8(query.readAllStandardOutput());
        QVERIFY2(
            answer.section(QLatin1Char('\n'), 0, 0).endsWith(QStringLiteral(": velloran.desktop")),
            qPrintable(answer));
    }
}

void tst_FileType::nextStartWritesNothing()
{
    const QString program = makeProgram(QStringLiteral("bin/velloran"));
    QCOMPARE(start(program), QStringLiteral("registered"));
    // These are taken after the first start. Comparing them with the snapshots after the second
    // start catches any write, because even identical bytes would change the inode or the time
    // stamp.
    const auto data = snapshot(dataHome());
    const auto config = snapshot(configHome());

    // The second start finds the registration intact and skips it.
    QCOMPARE(start(program), QStringLiteral("unchanged"));

    QCOMPARE(snapshot(dataHome()), data);
    QCOMPARE(snapshot(configHome()), config);
}

void tst_FileType::anotherProgramIsTakenOver_data()
{
    // false: another program becomes the default for our own type; true: a type of its own also
    // claims *.udj.
    QTest::addColumn<bool>("ownType");
    QTest::newRow("default handler of our type") << false;
    QTest::newRow("a type of its own for *.udj") << true;
}

void tst_FileType::anotherProgramIsTakenOver()
{
    QFETCH(bool, ownType);
    const QString program = makeProgram(QStringLiteral("bin/velloran"));
    if (!ownType) // our type exists from an earlier start
        QCOMPARE(start(program), QStringLiteral("registered"));
    const QString other = claimForOtherProgram(ownType);
    // The claim takes effect before our next start.
    QCOMPARE(associated(), other);

    // The start notices that it no longer handles *.udj and registers again.
    QCOMPARE(start(program), QStringLiteral("registered"));

    QCOMPARE(associated(), program);
    // Once the files are taken back, a further start writes nothing.
    QCOMPARE(start(program), QStringLiteral("unchanged"));
}

void tst_FileType::movedProgramRegistersAgain_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Both moving to another folder and renaming within one must rewrite Exec.
    QTest::newRow("moved") << QStringLiteral("bin/velloran") << QStringLiteral("apps/velloran");
    QTest::newRow("renamed") << QStringLiteral("bin/velloran") << QStringLiteral("bin/dreams");
}

void tst_FileType::movedProgramRegistersAgain()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    const QString oldProgram = makeProgram(before);
    QCOMPARE(start(oldProgram), QStringLiteral("registered"));
    const QString newProgram = m_base + QLatin1Char('/') + after;
    QVERIFY(QDir().mkpath(QFileInfo(newProgram).path()));
    // After the rename, the earlier entry's Exec names a path that no longer exists.
    QVERIFY(QFile::rename(oldProgram, newProgram));

    // A start from the new path sees the stale Exec and registers again.
    QCOMPARE(start(newProgram), QStringLiteral("registered"));

    QCOMPARE(group(entryPath(), QStringLiteral("Desktop Entry")).value(QStringLiteral("Exec")),
             newProgram + QStringLiteral(" %f"));
    QCOMPARE(associated(), newProgram);
}

void tst_FileType::programPathIsQuoted_data()
{
    // "@" stands for the test's folder. The expected lines are the file's raw text: the quoting
    // of the command line, then the escapes of a desktop entry value (a backslash doubled).
    QTest::addColumn<QString>("path");
    // The expected Exec value as group() returns it, with '@' put in place of m_base.
    QTest::addColumn<QString>("exec");
    // GIO looks for the program before it turns "%%" back into "%", so it passes an entry for a
    // program under such a path over: the line is right, but GIO cannot read it back.
    QTest::addColumn<bool>("gioReadsBack");
    // A plain path stays unquoted, while a space or a shell character puts the whole path in
    // double quotes.
    QTest::newRow("plain") << QStringLiteral("bin/velloran") << QStringLiteral("@/bin/velloran %f")
                           << true;
    QTest::newRow("spaces") << QStringLiteral("my programs/dream journal")
                            << QStringLiteral("\"@/my programs/dream journal\" %f") << true;
    QTest::newRow("reserved") << QStringLiteral("a'b&c;d(e)|f<g>h~i*j?k#l/velloran")
                              << QStringLiteral("\"@/a'b&c;d(e)|f<g>h~i*j?k#l/velloran\" %f")
                              << true;
    // The line reads: "@/cost \\$5 \\"big\\" \\`x\\` back\\\\slash/velloran" %f
    QTest::newRow("escaped in quotes")
        << QStringLiteral("cost $5 \"big\" `x` back\\slash/velloran")
        << QStringLiteral(
               "\"@/cost \\\\$5 \\\\\"big\\\\\" \\\\`x\\\\` back\\\\\\\\slash/velloran\" %f")
        << true;
    // The line reads: "@/tab\there/velloran" %f
    QTest::newRow("tab") << QStringLiteral("tab\there/velloran")
                         << QStringLiteral("\"@/tab\\there/velloran\" %f") << true;
    // A percent sign is doubled in Exec, whether the path is quoted or not.
    QTest::newRow("percent") << QStringLiteral("100%/velloran")
                             << QStringLiteral("@/100%%/velloran %f") << false;
    QTest::newRow("percent and space") << QStringLiteral("50% off/velloran")
                                       << QStringLiteral("\"@/50%% off/velloran\" %f") << false;
}

void tst_FileType::programPathIsQuoted()
{
    QFETCH(QString, path);
    QFETCH(QString, exec);
    QFETCH(bool, gioReadsBack);
    // m_base goes into the expected lines unquoted, so a folder name with characters that need
    // quoting would break them.
    QVERIFY2(!m_base.contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9/._-]"))),
             "the expected lines assume a plain test folder");
    const QString program = makeProgram(path);

    QCOMPARE(start(program), QStringLiteral("registered"));

    // group() gives the value as written in the file, escapes included.
    QCOMPARE(group(entryPath(), QStringLiteral("Desktop Entry")).value(QStringLiteral("Exec")),
             QString(exec).replace(QLatin1Char('@'), m_base));
    // Only where the desktop can read the entry back are the association and a repeated start
    // checked.
    if (gioReadsBack) {
        QCOMPARE(associated(), program);
        QCOMPARE(start(program), QStringLiteral("unchanged"));
    }
}

void tst_FileType::probeFolder_data()
{
    // "@" stands for the test's temporary folder; a null TEMP is unset.
    QTest::addColumn<QString>("temp");
    QTest::addColumn<QString>("extension");
    // TEMP with or without a trailing slash, and an extension with or without its dot, must give
    // the same folder and name.
    QTest::newRow("TEMP without slash") << QStringLiteral("@") << QStringLiteral("udj");
    QTest::newRow("TEMP with slash") << QStringLiteral("@/") << QStringLiteral("udj");
    QTest::newRow("extension with dot") << QStringLiteral("@") << QStringLiteral(".udj");
    QTest::newRow("TEMP unset") << QString() << QStringLiteral("udj");
}

void tst_FileType::probeFolder()
{
    QFETCH(QString, temp);
    QFETCH(QString, extension);
    // replace() changes temp in place, but it stays non-null, so the check below still tells the
    // rows apart.
    if (temp.isNull())
        qunsetenv("TEMP");
    else
        qputenv("TEMP", QFile::encodeName(temp.replace(QLatin1Char('@'), m_temp)));

    // This only asks for a probe path; nothing is registered here.
    const auto probe = DesktopFileTypeRegistry::GetTempProbeFile(extension);

    if (temp.isNull()) {
        // With TEMP unset, the folder is Qt's temporary path with one trailing slash.
        QCOMPARE(probe.folder, QDir::tempPath() + QLatin1Char('/'));
        // The number is not fixed here: the name only has to be "tmp", digits and ".udj", and no
        // file of that name may exist.
        QVERIFY2(QRegularExpression(QStringLiteral("^tmp\\d+\\.udj$")).match(probe.name).hasMatch(),
                 qPrintable(probe.name));
        QVERIFY(!QFileInfo::exists(probe.folder + probe.name));
    } else {
        // Both TEMP forms give m_temp with one slash, and in the empty folder the first name,
        // tmp0.udj, is free.
        QCOMPARE(probe.folder, m_temp + QLatin1Char('/'));
        QCOMPARE(probe.name, QStringLiteral("tmp0.udj"));
    }
}

void tst_FileType::probeSkipsTakenNamesAndLeavesNothing()
{
    const QString program = makeProgram(QStringLiteral("bin/velloran"));
    QCOMPARE(start(program), QStringLiteral("registered"));
    // With tmp0 and tmp1 taken, the next free name is tmp2.udj.
    writeFile(m_temp + QStringLiteral("/tmp0.udj"), "first");
    writeFile(m_temp + QStringLiteral("/tmp1.udj"), "second");
    const auto before = snapshot(m_temp);

    QCOMPARE(DesktopFileTypeRegistry::GetTempProbeFile(QStringLiteral("udj")).name,
             QStringLiteral("tmp2.udj"));
    // Asking for the probe does not change which program opens *.udj.
    QCOMPARE(associated(), program);

    // Nor does it leave a file behind or touch the existing ones.
    QCOMPARE(snapshot(m_temp), before);
}

// Runs as one of the two helper modes when called with exactly their arguments, and otherwise as
// the test runner.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream out(stdout);
    // The argument count must match exactly, so any extra option falls through to the tests.
    if (arguments.size() == 3 && arguments.at(1) == QStringLiteral("--start")) {
        const QString program = arguments.at(2);
        DesktopFileTypeRegistry registry(program);
        // A start that finds itself registered writes nothing and says so.
        if (registry.IsFileTypeRegistered()) {
            out << "unchanged";
            return 0;
        }
        // Registers under ".udj" with its dot, while the association query below is given "udj"
        // without one.
        registry.RegisterFileType(program, QStringLiteral(".udj"),
                                  QStringLiteral("DreamKeywordsUpdate"),
                                  QStringLiteral("Dream Keywords Update"), 1);
        out << "registered";
        return 0;
    }
    if (arguments.size() == 2 && arguments.at(1) == QStringLiteral("--associated")) {
        out << DesktopFileTypeRegistry::GetAssociatedExecutable(QStringLiteral("udj"));
        return 0;
    }
    tst_FileType test;
    // Without helper arguments, the tests run in this process.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filetype.moc"
