// The help-text viewer on real files; its line rules and error codes on their own are in
// test_linereader.cpp.
#include "core/linereader.h"
#include "tests/support/asuser.h"
#include "tests/support/workdir.h"
#include "ui/autofile.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextBlock>
#include <QTextLayout>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#ifdef __linux__
#include <cstring>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quillon {
namespace {

using Lines = std::vector<std::string>;
using test::runAsUser;

class AutoFileTest : public ::testing::Test {
protected:
    // The failure of setting the name, as "<code> <message>", or "" when none came.
    static std::string failureOf(TAutoFile& viewer, const std::string& name) {
        try {
            viewer.setFileName(name);
        } catch (const IoError& error) {
            return std::to_string(error.code()) + " " + error.what();
        }
        return {};
    }

    test::WorkDir dir;
    TAutoFile viewer;
};

TEST_F(AutoFileTest, StartsEmptyReadOnlyAndWrapping) {
    EXPECT_TRUE(viewer.isReadOnly());
    EXPECT_EQ(viewer.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(viewer.FileName(), "");
    EXPECT_TRUE(viewer.toPlainText().isEmpty());
    EXPECT_TRUE(viewer.lines().empty());
}

TEST_F(AutoFileTest, FileLinesReplaceTheLayoutText) {
    dir.write("readme.txt", "First\r\nSecond line\r\n\r\nLast");
    viewer.setPlainText("layout\nhelp");
    viewer.setFileName(test::local("readme.txt"));
    EXPECT_EQ(viewer.FileName(), "./readme.txt");
    EXPECT_EQ(viewer.lines(), (Lines{"First", "Second line", "", "Last"}));
    EXPECT_EQ(viewer.blockCount(), 4);
    EXPECT_EQ(viewer.toPlainText(), "First\nSecond line\n\nLast");
}

TEST_F(AutoFileTest, EmptyFileLeavesNothing) {
    dir.write("readme.txt", "");
    viewer.setPlainText("layout text");
    viewer.setFileName(test::local("readme.txt"));
    EXPECT_TRUE(viewer.lines().empty());
    EXPECT_TRUE(viewer.toPlainText().isEmpty());
}

// A lone LF stays within its line: one paragraph, broken where the LF was.
TEST_F(AutoFileTest, LoneLineFeedBreaksInsideTheParagraph) {
    dir.write("readme.txt", "one\ntwo\r\nthree");
    viewer.setFileName(test::local("readme.txt"));
    EXPECT_EQ(viewer.lines(), (Lines{"one\ntwo", "three"}));
    ASSERT_EQ(viewer.blockCount(), 2);
    EXPECT_EQ(viewer.document()->firstBlock().text(),
              QString("one") + QChar::LineSeparator + "two");
    EXPECT_EQ(viewer.toPlainText(), "one\ntwo\nthree");
}

// A help file from a Windows editor shows its accents, the lines keeping their bytes.
TEST_F(AutoFileTest, WindowsTextShowsItsAccents) {
    dir.write("readme.txt", "\x93"
                            "Cott\xe9\x94 \x80 5\r\nCr\xc3\xa8me\r\n");
    viewer.setFileName(test::local("readme.txt"));
    EXPECT_EQ(viewer.lines(), (Lines{"\x93"
                                     "Cott\xe9\x94 \x80 5",
                                     "Cr\xc3\xa8me"}));
    EXPECT_EQ(viewer.toPlainText(), QString::fromUtf8("“Cotté” € 5\nCrème"));
}

TEST_F(AutoFileTest, MarkupIsShownAsText) {
    dir.write("readme.txt", "<b>x</b>\r\n&amp;");
    viewer.setFileName(test::local("readme.txt"));
    EXPECT_EQ(viewer.toPlainText(), "<b>x</b>\n&amp;");
    const QTextBlock first = viewer.document()->firstBlock();
    EXPECT_EQ(first.text(), "<b>x</b>");
    EXPECT_NE(first.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(AutoFileTest, LongLineArrivesWholeAndWraps) {
    const std::string line(1000, 'w');
    dir.write("readme.txt", line + "\r\n");
    viewer.setFixedSize(325, 233);
    viewer.show();
    viewer.setFileName(test::local("readme.txt"));
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer.lines(), (Lines{line}));
    ASSERT_EQ(viewer.blockCount(), 1);
    const QTextLayout* layout = viewer.document()->firstBlock().layout();
    ASSERT_NE(layout, nullptr);
    EXPECT_GT(layout->lineCount(), 1);
}

// Qt lays out a paragraph whole, and a word wider than the box cost it a scan per screen
// line: a megabyte line took minutes. Long lines are shown as paragraphs of at most 4096
// characters, cut after a space or at a line break where one is near, so every paragraph
// costs the same; the lines themselves keep their bytes.
TEST_F(AutoFileTest, LongLinesShowAsParagraphsOfBoundedLength) {
    const std::string words = [] {
        std::string text;
        while (text.size() < 10000)
            text += "word ";
        return text;
    }();
    const std::string lineFeeds = [] {
        std::string text;
        while (text.size() < 10000)
            text += "a line\n";
        return text;
    }();
    const struct {
        const char* name;
        std::string line;
        std::vector<qsizetype> lengths; // of the paragraphs shown
        QString between;                // what a paragraph's end stands for
    } rows[] = {
        {"no place to cut", std::string(10000, 'w'), {4096, 4096, 1808}, {}},
        {"cut after a space", words, {4095, 4095, 1810}, {}},
        {"a paragraph end for a line break",
         lineFeeds,
         {4094, 4094, 1813},
         QString(QChar::LineSeparator)},
        {"a character outside the first plane kept whole",
         std::string(4095, 'a') + "\xF0\x9F\x98\x80" + "b",
         {4095, 3},
         {}},
        {"the longest single paragraph", std::string(4096, 'x'), {4096}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        dir.write("readme.txt", row.line + "\r\n");
        TAutoFile fresh;
        fresh.setFileName(test::local("readme.txt"));
        EXPECT_EQ(fresh.lines(), (Lines{row.line}));
        std::vector<qsizetype> lengths;
        QString joined;
        for (QTextBlock block = fresh.document()->firstBlock(); block.isValid();
             block = block.next()) {
            if (!lengths.empty())
                joined += row.between;
            lengths.push_back(block.text().size());
            joined += block.text();
        }
        EXPECT_EQ(lengths, row.lengths);
        EXPECT_EQ(joined, QString::fromStdString(row.line).replace(u'\n', QChar::LineSeparator));
    }
}

// The line of a megabyte that froze the dialog shows at once.
TEST_F(AutoFileTest, MegabyteLineShows) {
    const std::string line(1 << 20, 'w');
    dir.write("readme.txt", line);
    viewer.setFixedSize(325, 233);
    viewer.show();
    viewer.setFileName(test::local("readme.txt"));
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer.lines(), (Lines{line}));
    EXPECT_EQ(viewer.blockCount(), (1 << 20) / 4096);
    const QTextLayout* layout = viewer.document()->firstBlock().layout();
    ASSERT_NE(layout, nullptr);
    EXPECT_GT(layout->lineCount(), 1) << "the first paragraph wraps";
}

// The name is compared as exact text: the same text is not read again, another spelling
// of the same file is.
TEST_F(AutoFileTest, SameNameDoesNotReread) {
    dir.write("readme.txt", "old\r\n");
    viewer.setFileName(test::local("readme.txt"));
    dir.write("readme.txt", "new\r\n");
    viewer.setFileName(test::local("readme.txt"));
    EXPECT_EQ(viewer.lines(), (Lines{"old"}));
    EXPECT_EQ(viewer.toPlainText(), "old");

    viewer.setFileName("readme.txt");
    EXPECT_EQ(viewer.lines(), (Lines{"new"}));
    EXPECT_EQ(viewer.toPlainText(), "new");
}

TEST_F(AutoFileTest, MissingFileEmptiesAndKeepsTheName) {
    dir.write("readme.txt", "help\r\n");
    viewer.setFileName(test::local("readme.txt"));
    EXPECT_EQ(failureOf(viewer, test::local("missing.txt")), "2 File not found");
    EXPECT_EQ(viewer.FileName(), "./missing.txt");
    EXPECT_TRUE(viewer.toPlainText().isEmpty());
    EXPECT_TRUE(viewer.lines().empty());

    // The name is stored, so a file appearing later is not picked up by the same name.
    dir.write("missing.txt", "late\r\n");
    EXPECT_EQ(failureOf(viewer, test::local("missing.txt")), "");
    EXPECT_TRUE(viewer.toPlainText().isEmpty());
}

TEST_F(AutoFileTest, BadPathsAndFolders) {
    dir.write("readme.txt", "help\r\n");
    ASSERT_TRUE(QDir().mkdir("sub"));
#ifdef __linux__
    ASSERT_EQ(::symlink("loop", "loop"), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "socket");
    // The socket file stays when its listener goes.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(listener);
#endif
    const struct {
        std::string name;
        std::string failure;
    } rows[] = {
        {"./nofolder/readme.txt", "3 Invalid filename"},
        {"./sub/deeper/readme.txt", "3 Invalid filename"},
        {"./readme.txt/readme.txt", "3 Invalid filename"},
        {"./sub/readme.txt", "2 File not found"},
        {"./sub", "5 File access denied"},
        {"./" + std::string(300, 'n'), "3 Invalid filename"},
#ifdef __linux__
        {"./loop", "3 Invalid filename"},
        {"./socket", "5 File access denied"},
        // Reading a process's memory from address 0 fails as a device would.
        {"/proc/self/mem", "30 I/O error 30"},
#endif
    };
    for (const auto& row : rows) {
        TAutoFile fresh;
        fresh.setPlainText("layout text");
        EXPECT_EQ(failureOf(fresh, row.name), row.failure) << row.name;
        EXPECT_EQ(fresh.FileName(), row.name);
        EXPECT_TRUE(fresh.toPlainText().isEmpty()) << row.name;
    }
}

#ifdef __linux__

TEST_F(AutoFileTest, NoDescriptorLeftIsTooManyOpenFiles) {
    dir.write("readme.txt", "help\r\n");
    // The same failing path once here, where descriptors are free: the undefined
    // behaviour checker opens a pipe the first time it checks an object's type, and the
    // child has none to spare.
    EXPECT_EQ(failureOf(viewer, test::local("absent.txt")), "2 File not found");
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Every descriptor the limit allows is taken already.
        const rlimit limit{3, 3};
        std::string failure = "test: no limit";
        if (::setrlimit(RLIMIT_NOFILE, &limit) == 0)
            failure = failureOf(viewer, test::local("readme.txt"));
        const ssize_t written = ::write(pipeEnds[1], failure.data(), failure.size());
        ::_exit(written == static_cast<ssize_t>(failure.size()) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string failure;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        failure.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failure, "4 Too many open files");
}

TEST_F(AutoFileTest, UnreadableFileIsRefused) {
    dir.write("readme.txt", "secret\r\n");
    if (test::isRoot()) {
        // The folder and file belong to nobody, so only the file's own mode refuses.
        ASSERT_EQ(::chown(".", test::kNobody, test::kNogroup), 0);
        ASSERT_EQ(::chown("readme.txt", test::kNobody, test::kNogroup), 0);
    }
    ASSERT_EQ(::chmod("readme.txt", 0), 0);
    viewer.setPlainText("layout text");
    const std::string result = runAsUser([this] {
        const std::string failure = failureOf(viewer, test::local("readme.txt"));
        return failure + "|" + viewer.FileName() + "|" + viewer.toPlainText().toStdString();
    });
    EXPECT_EQ(result, "5 File access denied|./readme.txt|");
}

#endif

} // namespace
} // namespace quillon
