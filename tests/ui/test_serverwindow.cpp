// The main window on the workshop's database server ([FILEPATH] DBSERVER),
// against throwaway clusters that the tests start themselves: a server that
// cannot be reached is waited for and reached by itself, a database that
// cannot be used is refused, and a history that the dialogs cannot file
// while the server is gone is offered as a .bin file.
#include "Class/TVXLog.h"
#include "Component/PgConnection.h"
#include "Component/RecordImport.h"
#include "Component/ServerRecordStore.h"
#include "Component/TDBMower.h"
#include "Component/TDBMowerList.h"
#include "core/AppPaths.h"
#include "core/AppTexts.h"
#include "support/PgCluster.h"
#include "support/RunCommand.h"
#include "support/SampleDatabase.h"
#include "support/ScriptedUser.h"
#include "ui/TTVXMainForm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

using pgtest::SourceDir;

using pgtest::quoted;

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

using pgtest::Cluster;

// Records of the workshop, written as another PC would.
bool addRecords(const std::string& uri, const std::vector<sample::RecordSpec>& specs, std::string& error)
{
    ServerRecordStore store(uri);
    if (const StoreResult opened = store.open(); !opened) {
        error = opened.reason;
        return false;
    }
    for (const sample::RecordSpec& spec : specs) {
        std::unique_ptr<TVXMowerLog> record = sample::makeRecord(spec);
        RecordCaption caption;
        if (const StoreResult made = store.create(*record, caption); !made) {
            error = made.reason;
            return false;
        }
    }
    return true;
}

void writeSettings(const QString& path, const std::string& server, int language = 0)
{
    std::ofstream(path.toStdString(), std::ios::binary)
        << "[GENERAL]\r\nLANGUAGE=" << language << "\r\n[COM]\r\nAUTO=0\r\nPORT=COM1\r\n[FILEPATH]\r\nDBSERVER="
        << server << "\r\n";
}

// A history file as a mower gives it: a frame it sends (bootloader 0x21) and
// an image of varied bytes.
std::string binFile(std::uint32_t serial)
{
    std::string bytes = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x24, 0x01, 0x02, 0x03, 0x04};
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char(serial >> shift);
    bytes += char(0x21);
    for (int i = 0; i < 8192; ++i)
        bytes += char(i * 7 + 3);
    return bytes;
}

const char* const DatabaseCommands[] = {"ImportMenuItem", "ImportBinMenuItem", "loadHistMenuItem", "uploadToolButt"};

// Whether the commands that need the database are all enabled (or all
// disabled), while Upgrade, which needs none, stays enabled.
bool databaseCommandsAre(const TTVXMainForm& form, bool enabled)
{
    for (const char* name : DatabaseCommands)
        if (form.findChild<QAction*>(name)->isEnabled() != enabled)
            return false;
    for (const char* name : {"MachineIdRadioButt", "NameRadioButt"})
        if (form.findChild<QRadioButton*>(name)->isEnabled() != enabled)
            return false;
    return form.findChild<QAction*>("updateMenuItem")->isEnabled()
           && form.findChild<QAction*>("upgradeToolButt")->isEnabled();
}

QString statusText(const TTVXMainForm& form)
{
    auto* label = form.findChild<QLabel*>("databaseStatusLabel");
    return label ? label->text() : QString();
}

bool retrying(const TTVXMainForm& form)
{
    auto* timer = form.findChild<QTimer*>("serverRetryTimer");
    return timer && timer->isActive();
}

// Answers each modal dialog once as it comes up, by its class name.
class DialogScript : public QObject {
public:
    explicit DialogScript(std::map<QString, std::function<void(QWidget*)>> steps) : steps_(std::move(steps))
    {
        connect(&poll_, &QTimer::timeout, this, [this]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == last_.data())
                return;
            const QString kind = QString::fromLatin1(modal->metaObject()->className());
            const auto step = steps_.find(kind);
            if (step == steps_.end())
                return;
            last_ = modal;
            seen << kind;
            step->second(modal);
        });
        poll_.start(20);
    }
    QStringList seen;

private:
    std::map<QString, std::function<void(QWidget*)>> steps_;
    QTimer poll_;
    QPointer<QWidget> last_;
};

}  // namespace

class TestServerWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        std::string output;
        QVERIFY2(shared_.start(output), output.c_str());
        std::string error;
        QVERIFY2(shared_.createDatabase("shop", true, error), error.c_str());
        QVERIFY2(addRecords(shared_.uri("shop"), {{.serial = 0x04000001, .name = "Anna", .idNumber = 11},
                                                  {.serial = 0x04000002, .name = "Bert", .idNumber = 12}},
                            error),
                 error.c_str());
        QVERIFY2(shared_.createDatabase("bare", false, error), error.c_str());
        QVERIFY2(shared_.createDatabase("newer", true, error), error.c_str());
        auto newer = PgConnection::connect(shared_.uri("newer"), error);
        const std::string newerVersion = "INSERT INTO quorvane_schema (version) VALUES ("
                                         + std::to_string(ServerRecordStore::SchemaVersion + 1) + ")";
        QVERIFY2(newer && newer->command(newerVersion.c_str(), error), error.c_str());
    }

    void cleanupTestCase() { shared_.stop(); }

    void aServerDatabaseOpensAtStartAndNoFolderIsMade()
    {
        QTemporaryDir dir;
        writeSettings(dir.filePath("quorvane.INI"), shared_.uri("shop"));
        ScriptedUser user;
        {
            TTVXMainForm form(AppPaths::inFolder(dir.path().toStdString()), &user);
            QVERIFY2(user.texts.empty(), user.texts.empty() ? "" : user.texts[0].c_str());
            QCOMPARE(form.databaseServer(), shared_.uri("shop"));
            QVERIFY(form.mowerList());
            QCOMPARE(form.mowerList()->Entries().size(), std::size_t(2));
            QVERIFY(databaseCommandsAre(form, true));
            QVERIFY(statusText(form).isEmpty());
            QVERIFY(!retrying(form));
            form.close();
        }
        QVERIFY(!QFileInfo::exists(dir.filePath("database")));
        // The server's address stays in the settings as the dealer wrote it.
        QVERIFY(readBytes(dir.filePath("quorvane.INI").toStdString()).find("DBSERVER=" + shared_.uri("shop"))
                != std::string::npos);
    }

    void anUnreachableServerIsWaitedForAndReachedByItself()
    {
        Cluster later;
        QTemporaryDir dir;
        writeSettings(dir.filePath("quorvane.INI"), later.uri());
        ScriptedUser user;
        TTVXMainForm form(AppPaths::inFolder(dir.path().toStdString()), &user);

        // The window opens; one box says why, with the reason on its own line.
        QCOMPARE(user.boxes.size(), std::size_t(1));
        QCOMPARE(user.boxes[0].type, MsgType::Warning);
        const std::string head = appText(AppText::ServerUnreachable) + "\n";
        QVERIFY2(user.boxes[0].text.starts_with(head), user.boxes[0].text.c_str());
        const std::string reason = user.boxes[0].text.substr(head.size());
        QVERIFY2(reason.find(later.dir()) != std::string::npos, reason.c_str());
        QVERIFY(form.mowerList() == nullptr);
        QVERIFY(databaseCommandsAre(form, false));
        QCOMPARE(statusText(form).toStdString(), appText(AppText::ServerUnreachableStatus, {reason}));
        QVERIFY(retrying(form));
        QVERIFY2(!QFileInfo::exists(dir.filePath("database")), "never the folder instead");

        // Ticks with the server still away change nothing and ask nothing.
        QTest::qWait(TTVXMainForm::ServerRetryMilliseconds + 500);
        QVERIFY(form.mowerList() == nullptr);
        QCOMPARE(user.boxes.size(), std::size_t(1));
        QVERIFY(retrying(form));

        // The server comes up at that address, its tables not made yet: the
        // status line says so and the program goes on trying.
        std::string output;
        QVERIFY2(later.start(output), output.c_str());
        QTRY_VERIFY_WITH_TIMEOUT(statusText(form).startsWith(QString::fromStdString(appText(AppText::ServerRefused))),
                                 TTVXMainForm::ServerRetryMilliseconds + 3000);
        QVERIFY(statusText(form).contains("quorvane-tool server init"));
        QVERIFY(form.mowerList() == nullptr);
        QVERIFY(databaseCommandsAre(form, false));
        QVERIFY(retrying(form));
        QCOMPARE(user.boxes.size(), std::size_t(1));

        // Then the tables, and the workshop's records.
        QVERIFY(ServerRecordStore::initSchema(later.uri()));
        std::string error;
        QVERIFY2(addRecords(later.uri(), {{.serial = 0x04000003, .name = "Cleo", .idNumber = 13}}, error),
                 error.c_str());
        QElapsedTimer since;
        since.start();
        QTRY_VERIFY_WITH_TIMEOUT(form.mowerList() != nullptr, TTVXMainForm::ServerRetryMilliseconds + 3000);
        QVERIFY(since.elapsed() <= TTVXMainForm::ServerRetryMilliseconds + 3000);
        QCOMPARE(form.mowerList()->Entries().size(), std::size_t(1));
        QCOMPARE(form.mowerList()->Entries()[0]->GetSerialText(), std::string("04000003"));
        QVERIFY(databaseCommandsAre(form, true));
        QCOMPARE(statusText(form).toStdString(), appText(AppText::ServerReachedAgain));
        QVERIFY(!retrying(form));
        QCOMPARE(user.boxes.size(), std::size_t(1));
        form.close();
        QCOMPARE(form.exitCode(), 0);
    }

    // Nothing that waiting would mend: refused with its reason, no retry.
    void aDatabaseThatCannotBeUsedIsRefused_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("reasonHolds");
        QTest::newRow("no tables") << "bare" << "quorvane-tool server init";
        QTest::newRow("a newer schema") << "newer" << "newer than this program knows";
        QTest::newRow("not a server") << "" << "DBSERVER is not a postgresql:// URI";
    }
    void aDatabaseThatCannotBeUsedIsRefused()
    {
        QFETCH(QString, database);
        QFETCH(QString, reasonHolds);
        QTemporaryDir dir;
        const std::string server = database.isEmpty() ? dir.filePath("elsewhere").toStdString()
                                                      : shared_.uri(database.toStdString());
        writeSettings(dir.filePath("quorvane.INI"), server);
        ScriptedUser user;
        TTVXMainForm form(AppPaths::inFolder(dir.path().toStdString()), &user);
        QCOMPARE(user.boxes.size(), std::size_t(1));
        QCOMPARE(user.boxes[0].type, MsgType::Error);
        const std::string head = appText(AppText::ServerRefused) + "\n";
        QVERIFY2(user.boxes[0].text.starts_with(head), user.boxes[0].text.c_str());
        QVERIFY2(user.boxes[0].text.find(reasonHolds.toStdString()) != std::string::npos,
                 user.boxes[0].text.c_str());
        QVERIFY(form.mowerList() == nullptr);
        QVERIFY(databaseCommandsAre(form, false));
        QVERIFY(statusText(form).startsWith(QString::fromStdString(appText(AppText::ServerRefused))));
        QVERIFY(statusText(form).contains(reasonHolds));
        QVERIFY(!retrying(form));
        QVERIFY(!QFileInfo::exists(dir.filePath("database")));
        QVERIFY(!QFileInfo::exists(dir.filePath("elsewhere")));
        form.close();
    }

    void aPasswordInTheAddressIsRefusedAndNeverLogged()
    {
        QTemporaryDir dir;
        writeSettings(dir.filePath("quorvane.INI"), shared_.uri("shop") + "&password=Sesame42");
        ScriptedUser user;
        {
            TTVXMainForm form(AppPaths::inFolder(dir.path().toStdString()), &user);
            QCOMPARE(user.texts, std::vector<std::string> {appText(AppText::ServerPasswordInUri)});
            QCOMPARE(user.boxes[0].type, MsgType::Error);
            QVERIFY(form.mowerList() == nullptr);
            QVERIFY(databaseCommandsAre(form, false));
            QCOMPARE(statusText(form).toStdString(), appText(AppText::ServerPasswordInUri));
            QVERIFY(!retrying(form));
            form.close();
        }
        QVERIFY(readBytes(dir.filePath("quorvane.log").toStdString()).find("Sesame42") == std::string::npos);

        // In the user-info part of the URI too.
        QTemporaryDir second;
        writeSettings(second.filePath("quorvane.INI"), "postgresql://quorvane:Sesame42@localhost/quorvane");
        ScriptedUser secondUser;
        TTVXMainForm form(AppPaths::inFolder(second.path().toStdString()), &secondUser);
        QCOMPARE(secondUser.texts, std::vector<std::string> {appText(AppText::ServerPasswordInUri)});
        QVERIFY(!retrying(form));
        form.close();
        QVERIFY(readBytes(second.filePath("quorvane.log").toStdString()).find("Sesame42") == std::string::npos);
    }

    // The server goes away after start: the insert and the create dialog
    // cannot file the history, and closing them offers it as a .bin file,
    // byte for byte the file that was imported.
    void aHistoryTheDialogsCannotFileIsOfferedWhenTheyClose()
    {
        Cluster gone;
        std::string output;
        QVERIFY2(gone.start(output), output.c_str());
        QVERIFY(ServerRecordStore::initSchema(gone.uri()));
        std::string error;
        QVERIFY2(addRecords(gone.uri(), {{.serial = 0x04000004, .name = "Dora", .idNumber = 14}}, error),
                 error.c_str());
        QTemporaryDir dir;
        writeSettings(dir.filePath("quorvane.INI"), gone.uri());
        ScriptedUser user;
        TTVXMainForm form(AppPaths::inFolder(dir.path().toStdString()), &user);
        form.createDialogs();
        QVERIFY(form.mowerList());
        QCOMPARE(form.mowerList()->Entries().size(), std::size_t(1));
        gone.stop();

        const std::string bin = dir.filePath("read.bin").toStdString();
        writeBytes(bin, binFile(0x04C0FFEE));
        user.openAnswer = bin;
        user.answer = MbYes;

        // Into the record the dealer picks: its record cannot be read.
        user.saveAnswer = dir.filePath("from-insert.bin").toStdString();
        {
            int questionsBeforeClose = -1;
            DialogScript dealer({{"TinsertForm", [&](QWidget* dialog) {
                                      auto* ids = dialog->findChild<QListWidget*>("machineIdListBox");
                                      ids->setCurrentRow(0);
                                      dialog->findChild<QPushButton*>("insertButt")->click();
                                      questionsBeforeClose = int(user.boxes.size());
                                      static_cast<QDialog*>(dialog)->reject();  // the close box
                                  }}});
            form.findChild<QAction*>("ImportBinMenuItem")->trigger();
            QCOMPARE(dealer.seen, QStringList {"TinsertForm"});
            // The failure was said while the dialog was open; the question came on closing.
            QCOMPARE(questionsBeforeClose, 1);
        }
        QCOMPARE(user.boxes.size(), std::size_t(2));
        QCOMPARE(user.boxes[0].type, MsgType::Error);
        QCOMPARE(user.boxes[1].type, MsgType::Confirmation);
        QCOMPARE(user.boxes[1].text, appText(AppText::HistoryNotFiledSaveBin));
        QVERIFY(readBytes(dir.filePath("from-insert.bin").toStdString()) == binFile(0x04C0FFEE));

        // A new record: it cannot be written.
        user.boxes.clear();
        user.saveAnswer = dir.filePath("from-create.bin").toStdString();
        {
            DialogScript dealer({{"TinsertForm",
                                  [](QWidget* dialog) { dialog->findChild<QPushButton*>("createButt")->click(); }},
                                 {"TcreateForm", [](QWidget* dialog) {
                                      dialog->findChild<QLineEdit*>("oNameEdit")->setText("Emil");
                                      dialog->findChild<QLineEdit*>("oSurNameEdit")->setText("Frey");
                                      dialog->findChild<QPlainTextEdit*>("oAddressMemo")->setPlainText("Hof 1");
                                      dialog->findChild<QLineEdit*>("yearIdMaskEdit")->setText("07");
                                      dialog->findChild<QLineEdit*>("machineIdMaskEdit")->setText("123");
                                      dialog->findChild<QPushButton*>("createButt")->click();
                                      static_cast<QDialog*>(dialog)->reject();
                                  }}});
            form.findChild<QAction*>("ImportBinMenuItem")->trigger();
            QCOMPARE(dealer.seen, (QStringList {"TinsertForm", "TcreateForm"}));
        }
        QVERIFY2(user.boxes.size() >= 2, user.texts.empty() ? "" : user.texts.back().c_str());
        QCOMPARE(user.boxes.back().text, appText(AppText::HistoryNotFiledSaveBin));
        QVERIFY(readBytes(dir.filePath("from-create.bin").toStdString()) == binFile(0x04C0FFEE));
        QCOMPARE(form.mowerList()->Entries().size(), std::size_t(1));

        // A dialog simply closed, with no filing tried, asks nothing.
        user.boxes.clear();
        {
            DialogScript dealer({{"TinsertForm", [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }}});
            form.findChild<QAction*>("ImportBinMenuItem")->trigger();
            QCOMPARE(dealer.seen, QStringList {"TinsertForm"});
        }
        QVERIFY(user.boxes.empty());
        form.close();
    }

private:
    Cluster shared_;
};

QTEST_MAIN(TestServerWindow)
#include "test_serverwindow.moc"
