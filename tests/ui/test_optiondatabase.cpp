// The options dialog's database part: the folder or the workshop's server,
// a test of the server's URI that never leaves the dialog waiting, and the
// choice that reaches the settings file (DBSERVER) for the next start.
#include "Component/ServerRecordStore.h"
#include "core/AppSettings.h"
#include "core/AppTexts.h"
#include "core/IniFile.h"
#include "core/TVXStringTable.h"
#include "support/PgCluster.h"
#include "support/SampleDatabase.h"
#include "support/TempDir.h"
#include "ui/TTVXOptionForm.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::uint8_t English = 0;
constexpr std::uint8_t German = 4;

// The main window as the database part sees it.
struct FakeMainWindow {
    bool autoScan = true;
    std::uint8_t language = English;
    std::string port = "COM1";
    std::string folder = "/home/dealer/quorvane/database";
    std::string server;  // in use
    std::optional<std::string> chosen;

    OptionTargets targets()
    {
        OptionTargets targets;
        targets.listFreePorts = [] { return std::vector<std::string> {"COM1"}; };
        targets.currentPort = [this] { return port; };
        targets.setPort = [this](const std::string& name) { port = name; };
        targets.autoScan = &autoScan;
        targets.language = &language;
        targets.portExists = [](const std::string&) { return true; };
        targets.databaseFolder = folder;
        targets.databaseServer = server;
        targets.chosenDatabaseServer = &chosen;
        return targets;
    }
};

template <typename T>
T* child(const QWidget& form, const char* name)
{
    T* widget = form.findChild<T*>(name);
    if (widget == nullptr)
        qFatal("no control %s", name);
    return widget;
}

QString testText(const QWidget& form)
{
    return child<QLabel>(form, "serverTestLabel")->text();
}

// Types the URI as the dealer would and clicks Test.
void testUri(TTVXOptionForm& form, const std::string& uri)
{
    child<QRadioButton>(form, "serverRadioButt")->setChecked(true);
    auto* edit = child<QLineEdit>(form, "serverEdit");
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(uri));
    child<QPushButton>(form, "testServerButt")->click();
}

// What the dialog shows once its test ended.
QString testOutcome(TTVXOptionForm& form, const std::string& uri)
{
    testUri(form, uri);
    if (!QTest::qWaitFor([&form] { return !form.testingServer(); }, 20000))
        return "still testing";
    return testText(form);
}

bool records(const std::string& uri, int count, std::string& error)
{
    ServerRecordStore store(uri);
    if (const StoreResult opened = store.open(); !opened) {
        error = opened.reason;
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const std::unique_ptr<TVXMowerLog> record = sample::makeRecord(
            {.serial = 0x04000001u + std::uint32_t(i), .name = "Dealer " + std::to_string(i), .idNumber = 11u + i});
        RecordCaption caption;
        if (const StoreResult made = store.create(*record, caption); !made) {
            error = made.reason;
            return false;
        }
    }
    return true;
}

bool hasLine(const std::string& text, const std::string& line)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string found = text.substr(start, end - start);
        if (!found.empty() && found.back() == '\r')
            found.pop_back();
        if (found == line)
            return true;
        start = end + 1;
    }
    return false;
}

// The settings file as the main window writes it at close, with the
// dialog's choice carried over.
std::string closeWith(const TempDir& dir, const std::optional<std::string>& chosen)
{
    IniFile ini;
    std::string error;
    if (!ini.open(dir.file("q.INI"), error))
        return "cannot open: " + error;
    AppSettings settings;
    settings.readFrom(ini);
    if (chosen) {
        settings.dbServer = *chosen;
        settings.dbServerChosen = true;
    }
    settings.writeTo(ini);
    if (const WriteResult written = ini.save(); !written)
        return "cannot save: " + written.error;
    return dir.read("q.INI");
}

// A port on the loopback that takes connections and never says a word: the
// server's library waits for its whole timeout there.
class SilentPort {
public:
    SilentPort()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 4) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~SilentPort()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

AppSettings settingsIn(const TempDir& dir)
{
    IniFile ini;
    std::string error;
    ini.open(dir.file("q.INI"), error);
    AppSettings settings;
    settings.readFrom(ini);
    return settings;
}

}  // namespace

class TestOptionDatabase : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        std::string output;
        QVERIFY2(cluster_.start(output), output.c_str());
        std::string error;
        QVERIFY2(cluster_.createDatabase("shop", true, error), error.c_str());
        QVERIFY2(records(cluster_.uri("shop"), 3, error), error.c_str());
        QVERIFY2(cluster_.createDatabase("bare", false, error), error.c_str());
    }
    void cleanupTestCase() { cluster_.stop(); }
    void init() { TVXStringTable::instance().setLanguage(English); }

    void aUriIsRefusedBeforeAnyConnectionWhenItNamesNoServerDoesNotParseOrHoldsAPassword()
    {
        const std::string failed = appText(AppText::DatabaseTestFailed);
        for (const char* notServer : {"", "/srv/quorvane/database", "mysql://db/quorvane", " postgresql://db/q"}) {
            const std::string refusal = TTVXOptionForm::serverUriRefusal(notServer);
            QVERIFY2(refusal.rfind(failed, 0) == 0 && refusal.find("postgresql://") != std::string::npos,
                     refusal.c_str());
        }
        for (const char* broken : {"postgresql://db/quorvane?bogus=1", "postgresql://[::1/quorvane"}) {
            const std::string refusal = TTVXOptionForm::serverUriRefusal(broken);
            QVERIFY2(refusal.rfind(failed, 0) == 0 && refusal.size() > failed.size() + 2, refusal.c_str());
        }
        for (const char* password :
             {"postgresql://dealer:secret@db/quorvane", "postgresql:///quorvane?host=/run/pg&password=x"})
            QCOMPARE(TTVXOptionForm::serverUriRefusal(password), appText(AppText::ServerPasswordInUri));
        QCOMPARE(TTVXOptionForm::serverUriRefusal(cluster_.uri("shop")), std::string());
        QCOMPARE(TTVXOptionForm::serverUriRefusal("postgres://dealer@db:5433/quorvane?sslmode=require"), std::string());

        // In the dialog: said at once in the dealer's language, and no test runs.
        TVXStringTable::instance().setLanguage(German);
        FakeMainWindow main;
        TTVXOptionForm form(main.targets());
        testUri(form, "postgresql://dealer:secret@127.0.0.1:1/quorvane");
        QVERIFY(!form.testingServer());
        QCOMPARE(testText(form).toStdString(), appTextIn(AppText::ServerPasswordInUri, German));
        testUri(form, "werkstatt/quorvane");
        QVERIFY(!form.testingServer());
        QVERIFY(testText(form).startsWith(QString::fromStdString(appTextIn(AppText::DatabaseTestFailed, German))));
    }

    void theTestReachesARunningServerAndSaysWhyAnotherCannotBeUsed()
    {
        FakeMainWindow main;
        TTVXOptionForm form(main.targets());
        form.show();
        QString outcome = testOutcome(form, cluster_.uri("shop"));
        QVERIFY2(QRegularExpression("^Reached: PostgreSQL [0-9]+\\.[0-9]+, 3 records\\.$").match(outcome).hasMatch(),
                 qPrintable(outcome));
        QVERIFY(child<QPushButton>(form, "testServerButt")->isEnabled());

        // Reached, but without the program's tables: the reason says what makes them.
        outcome = testOutcome(form, cluster_.uri("bare"));
        QVERIFY2(outcome.startsWith("Not reached: ") && outcome.contains("server init"), qPrintable(outcome));

        // A database the server does not have.
        outcome = testOutcome(form, cluster_.uri("nowhere"));
        QVERIFY2(outcome.startsWith("Not reached: ") && outcome.contains("nowhere"), qPrintable(outcome));

        // A socket folder where no server runs: the library's reason, on one line.
        TempDir stopped;
        outcome = testOutcome(form, "postgresql:///quorvane?host=" + stopped.path() + "&user=quorvane");
        QVERIFY2(outcome.startsWith("Not reached: ") && outcome.contains(QString::fromStdString(stopped.path()))
                     && !outcome.contains('\n') && !outcome.contains('\t'),
                 qPrintable(outcome));

        // In the dealer's language, the server's own words after it.
        TVXStringTable::instance().setLanguage(German);
        outcome = testOutcome(form, cluster_.uri("shop"));
        QVERIFY2(outcome.startsWith("Erreicht: PostgreSQL ") && outcome.endsWith(QString::fromUtf8(", 3 Datensätze.")),
                 qPrintable(outcome));

        // An answer about a URI the dealer has edited since is not shown.
        testUri(form, cluster_.uri("shop"));
        QTest::keyClicks(child<QLineEdit>(form, "serverEdit"), "x");
        QVERIFY(QTest::qWaitFor([&form] { return !form.testingServer(); }, 20000));
        QCOMPARE(testText(form), QString());
        QVERIFY(main.chosen == std::nullopt);  // a test stores nothing
    }

    void aServerThatNeverAnswersLeavesTheDialogAnsweringAndTheButtonWaiting()
    {
        // A port that takes the connection and never says a word: the
        // library waits for its whole timeout.
        SilentPort silent;
        QVERIFY(silent.port() > 0);
        const std::string uri = "postgresql://quorvane@127.0.0.1:" + std::to_string(silent.port()) + "/quorvane";

        FakeMainWindow main;
        auto form = std::make_unique<TTVXOptionForm>(main.targets());
        form->show();
        auto* test = child<QPushButton>(*form, "testServerButt");
        QElapsedTimer clock;
        clock.start();
        testUri(*form, uri);
        QVERIFY2(clock.elapsed() < 1000, "the click waited for the server");
        QVERIFY(form->testingServer());
        QVERIFY(!test->isEnabled());

        // The dialog goes on answering: typing, and the radio buttons.
        bool ticked = false;
        QTimer::singleShot(50, form.get(), [&ticked] { ticked = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ticked, 1000);
        child<QRadioButton>(*form, "folderRadioButt")->setChecked(true);
        child<QRadioButton>(*form, "serverRadioButt")->setChecked(true);
        QVERIFY(!test->isEnabled());  // still, while the test runs
        QVERIFY(form->testingServer());

        // A dialog closed meanwhile waits for its test and goes without a trace.
        form.reset();
        QTest::qWait(50);
    }

    void okStoresTheChoiceForTheNextStartAndTheSettingsKeepDbPath()
    {
        TempDir dir;
        dir.write("q.INI", "; the dealer's own\r\n[FILEPATH]\r\nDBPATH=/data/mowers\r\n[GENERAL]\r\nLANGUAGE=0\r\n");
        const AppSettings atStart = settingsIn(dir);

        // The folder in use, a server chosen: written at close, DBPATH untouched.
        FakeMainWindow main;
        main.server = atStart.dbServer;
        TTVXOptionForm form(main.targets());
        QCOMPARE(child<QLineEdit>(form, "folderEdit")->text(), QString::fromStdString(main.folder));
        QVERIFY(child<QLineEdit>(form, "folderEdit")->isReadOnly());
        QVERIFY(child<QRadioButton>(form, "folderRadioButt")->isChecked());
        QVERIFY(!child<QLineEdit>(form, "serverEdit")->isEnabled());
        QVERIFY(!child<QPushButton>(form, "testServerButt")->isEnabled());
        auto* note = child<QLabel>(form, "databaseNoteLabel");
        QCOMPARE(note->text().toStdString(), appText(AppText::DatabaseNextStart));
        const auto discreet = [note] { return note->foregroundRole() == QPalette::PlaceholderText; };
        QVERIFY(discreet());

        child<QRadioButton>(form, "serverRadioButt")->setChecked(true);
        const QString typed = QString::fromStdString(" " + cluster_.uri("shop") + " ");
        QTest::keyClicks(child<QLineEdit>(form, "serverEdit"), typed);
        QVERIFY(!discreet());
        child<QPushButton>(form, "OKButt")->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(main.chosen, std::optional<std::string>(cluster_.uri("shop")));
        std::string written = closeWith(dir, main.chosen);
        QVERIFY2(hasLine(written, "DBSERVER=" + cluster_.uri("shop")), written.c_str());
        QVERIFY2(hasLine(written, "DBPATH=/data/mowers"), written.c_str());
        QVERIFY(written.find("; the dealer's own") != std::string::npos);
        QCOMPARE(settingsIn(dir).dbServer, cluster_.uri("shop"));
        QCOMPARE(settingsIn(dir).dbPath, std::string("/data/mowers"));

        // Next start, on the server: the folder chosen writes DBSERVER empty.
        FakeMainWindow next;
        next.server = settingsIn(dir).dbServer;
        TTVXOptionForm again(next.targets());
        QVERIFY(child<QRadioButton>(again, "serverRadioButt")->isChecked());
        QCOMPARE(child<QLineEdit>(again, "serverEdit")->text(), QString::fromStdString(next.server));
        child<QRadioButton>(again, "folderRadioButt")->setChecked(true);
        child<QPushButton>(again, "OKButt")->click();
        QCOMPARE(next.chosen, std::optional<std::string>(""));
        written = closeWith(dir, next.chosen);
        QVERIFY2(hasLine(written, "DBSERVER="), written.c_str());
        QVERIFY2(hasLine(written, "DBPATH=/data/mowers"), written.c_str());
        QCOMPARE(settingsIn(dir).dbServer, std::string());

        // Shown again, the dialog presents the choice; taking back the one in
        // use stores that one again, so that the file gets it back.
        again.open();
        QVERIFY(child<QRadioButton>(again, "folderRadioButt")->isChecked());
        child<QRadioButton>(again, "serverRadioButt")->setChecked(true);
        child<QPushButton>(again, "OKButt")->click();
        QCOMPARE(next.chosen, std::optional<std::string>(next.server));
    }

    void nothingIsStoredUnlessTheDealerChoseAndAUriThatWouldBeRefusedIsNotStored()
    {
        TempDir dir;
        // A DBSERVER the dealer edited by hand while the program ran stays.
        dir.write("q.INI", "[FILEPATH]\r\nDBPATH=/data/mowers\r\nDBSERVER=postgresql://edited/quorvane\r\n");
        FakeMainWindow main;
        main.server = "postgresql://workshop/quorvane";
        main.language = 2;
        TTVXOptionForm form(main.targets());
        child<QPushButton>(form, "OKButt")->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(main.chosen == std::nullopt);
        QVERIFY(hasLine(closeWith(dir, main.chosen), "DBSERVER=postgresql://edited/quorvane"));

        // Abort forgets a change.
        form.open();
        child<QRadioButton>(form, "folderRadioButt")->setChecked(true);
        child<QPushButton>(form, "exitButt")->click();
        QVERIFY(main.chosen == std::nullopt);

        // A password in the URI: the dialog stays open, says why, and stores nothing at all.
        TVXStringTable::instance().setLanguage(German);
        form.open();
        child<QRadioButton>(form, "serverRadioButt")->setChecked(true);
        auto* edit = child<QLineEdit>(form, "serverEdit");
        edit->setText("postgresql://dealer:secret@workshop/quorvane");
        child<QComboBox>(form, "LanguageComboBox")->setCurrentIndex(0);
        child<QPushButton>(form, "OKButt")->click();
        QVERIFY(form.isVisible());
        QCOMPARE(testText(form).toStdString(), appText(AppText::ServerPasswordInUri));
        QVERIFY(main.chosen == std::nullopt);
        QCOMPARE(main.language, std::uint8_t(2));
        edit->setText("workshop/quorvane");  // no server URI
        child<QPushButton>(form, "OKButt")->click();
        QVERIFY(form.isVisible());
        QVERIFY(main.chosen == std::nullopt);
        edit->setText("postgresql://workshop/quorvane?bogus=1");  // no URI that parses
        child<QPushButton>(form, "OKButt")->click();
        QVERIFY(form.isVisible());
        QVERIFY(main.chosen == std::nullopt);
        child<QPushButton>(form, "exitButt")->click();

        // A refused URI already in use does not hold up the other options.
        FakeMainWindow refused;
        refused.server = "postgresql://dealer:secret@workshop/quorvane";
        TTVXOptionForm other(refused.targets());
        other.open();
        child<QPushButton>(other, "OKButt")->click();
        QCOMPARE(other.result(), int(QDialog::Accepted));
        QVERIFY(refused.chosen == std::nullopt);
    }

    void theServerPartWorksFromTheKeyboard()
    {
        FakeMainWindow main;
        main.server = cluster_.uri("shop");
        TTVXOptionForm form(main.targets());
        form.open();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        child<QWidget>(form, "LanguageComboBox")->setFocus();
        // The two choices are one stop of the tab chain; the arrows choose.
        const auto key = [](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget(), key);
            return QApplication::focusWidget()->objectName();
        };
        QCOMPARE(key(Qt::Key_Tab), QString("folderRadioButt"));
        QCOMPARE(key(Qt::Key_Tab), QString("serverEdit"));
        QCOMPARE(key(Qt::Key_Tab), QString("testServerButt"));
        QCOMPARE(key(Qt::Key_Tab), QString("OKButt"));
        child<QWidget>(form, "LanguageComboBox")->setFocus();
        QCOMPARE(key(Qt::Key_Tab), QString("folderRadioButt"));
        key(Qt::Key_Space);
        QVERIFY(child<QRadioButton>(form, "folderRadioButt")->isChecked());
        QCOMPARE(key(Qt::Key_Tab), QString("OKButt"));  // the URI and its test wait for the server choice
        child<QWidget>(form, "LanguageComboBox")->setFocus();
        QCOMPARE(key(Qt::Key_Tab), QString("folderRadioButt"));
        QCOMPARE(key(Qt::Key_Down), QString("serverRadioButt"));
        QVERIFY(child<QRadioButton>(form, "serverRadioButt")->isChecked());
        QCOMPARE(key(Qt::Key_Tab), QString("serverEdit"));

        QCOMPARE(child<QRadioButton>(form, "folderRadioButt")->text(), QString("&Folder on this PC"));
        QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(child<QRadioButton>(form, "folderRadioButt")->isChecked());
        QVERIFY(!child<QLineEdit>(form, "serverEdit")->isEnabled());
        QTest::keyClick(&form, Qt::Key_W, Qt::AltModifier);
        QTRY_VERIFY(child<QRadioButton>(form, "serverRadioButt")->isChecked());

        // Return in the URI field is OK, not Test.
        child<QLineEdit>(form, "serverEdit")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!form.testingServer());
    }

    void theDatabasePartFitsInEachLanguageAndALongReasonOnlyMakesTheDialogTaller()
    {
        for (std::uint8_t language = 0; language < TVXStringTable::LanguageCount; ++language) {
            TVXStringTable::instance().setLanguage(language);
            FakeMainWindow main;
            main.language = language;
            main.folder = "/home/dealer/a folder with a long name/that goes on and on/quorvane/database";
            TTVXOptionForm form(main.targets());
            form.open();
            const QString context = QString("language %1").arg(language);
            for (const char* name : {"folderRadioButt", "serverRadioButt", "testServerButt", "databaseNoteLabel",
                                     "OKButt", "exitButt"}) {
                const QWidget* control = child<QWidget>(form, name);
                QVERIFY2(control->width() >= control->sizeHint().width(), qPrintable(context + " " + name));
                QVERIFY2(control->height() >= control->sizeHint().height(), qPrintable(context + " " + name));
            }
            const QWidget* group = child<QWidget>(form, "DatabaseGroupBox");
            QVERIFY2(group->width() >= group->minimumSizeHint().width(), qPrintable(context));
            // The long path scrolls in its field.
            const QSize size = form.size();
            QVERIFY2(size.width() < 700, qPrintable(context + QString(" %1 wide").arg(size.width())));

            // A short answer moves nothing; the longest one makes the dialog
            // taller, never wider, and shows whole.
            auto* label = child<QLabel>(form, "serverTestLabel");
            testUri(form, "postgresql://dealer@db/quorvane?bogus=1");
            QApplication::processEvents();
            QCOMPARE(form.size(), size);
            testUri(form, "postgresql://dealer:secret@db/quorvane");
            QTRY_VERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(context));
            QCOMPARE(form.width(), size.width());
            QVERIFY2(label->geometry().bottom() < child<QWidget>(form, "databaseNoteLabel")->geometry().top(),
                     qPrintable(context));
            QVERIFY2(group->geometry().bottom() < child<QWidget>(form, "OKButt")->geometry().top(),
                     qPrintable(context));
            const QRect screen = form.screen()->availableGeometry();
            QVERIFY2(form.frameGeometry().width() <= screen.width() && form.frameGeometry().height() <= screen.height(),
                     qPrintable(context + QString(" %1x%2").arg(form.width()).arg(form.height())));
            QVERIFY(shoot(form, "reason"));
            child<QRadioButton>(form, "folderRadioButt")->setChecked(true);
            QVERIFY(shoot(form, "folder"));
        }
    }

private:
    // With QUORVANE_DIALOG_SHOTS set to a folder, a picture of the dialog as
    // the window system shows it (xwd of its window: run under an X server,
    // QT_QPA_PLATFORM=xcb).
    static bool shoot(QWidget& form, const char* state)
    {
        const QString shots = qEnvironmentVariable("QUORVANE_DIALOG_SHOTS");
        if (shots.isEmpty())
            return true;
        if (!QTest::qWaitForWindowExposed(&form))
            return false;
        QTest::qWait(300);  // the window manager's frame
        const QRect screen = form.screen()->geometry();
        const QString file = QStringLiteral("%1/options-%2-%3x%4-%5.xwd")
                                 .arg(shots)
                                 .arg(TVXStringTable::instance().getLanguage())
                                 .arg(screen.width())
                                 .arg(screen.height())
                                 .arg(state);
        const CommandRun run = runCommand("xwd -silent -frame -id " + std::to_string(form.winId()) + " -out "
                                          + pgtest::quoted(file.toStdString()));
        return run.status == 0;
    }

    pgtest::Cluster cluster_;
};

QTEST_MAIN(TestOptionDatabase)
#include "test_optiondatabase.moc"
