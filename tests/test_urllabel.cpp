// The About page's mail link: which captions make a link, and what a click does.
#include "widgets/urllabel.h"

#include <QFontInfo>
#include <QPalette>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace quillon {
namespace {

// Swaps the function that labels open links with for one that records the address, so a click in a
// test starts no mail program and can be checked afterwards.
class URLLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = URLLabel::opener;
        URLLabel::opener = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
    }
    // The opener is static and outlives the test, while the recording lambda holds a pointer to
    // this fixture. Left in place, it would dangle once the fixture is destroyed.
    void TearDown() override { URLLabel::opener = saved_; }

    // Addresses in the order they were opened. It starts empty in each test, because the framework
    // builds a new fixture for each one.
    std::vector<QUrl> opened;

private:
    std::function<bool(const QUrl&)> saved_;
};

TEST_F(URLLabelTest, PlainAddressesBecomeMailLinks) {
    for (const char* address : {"quillon@example.org", "first.last+tag@mail.example.co.uk",
                                "o'neil_99=x@a-b.example", "x@localhost"}) {
        URLLabel label;
        label.setText(address);
        const QUrl url = label.mailUrl();
        EXPECT_TRUE(url.isValid()) << address;
        EXPECT_EQ(url.scheme(), "mailto") << address;
        EXPECT_EQ(url.path(), address) << address;
        EXPECT_FALSE(url.hasQuery()) << address;
        EXPECT_FALSE(url.hasFragment()) << address;
        // The encoded form must match the caption letter for letter, so characters such as +, '
        // and = may not turn into percent escapes.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString("mailto:") + address) << address;
    }
}

// The captions cover added mail headers, several recipients, spaces and line breaks, other
// schemes, a percent escape that decodes to a line break, malformed hosts, a control character and
// a letter outside ASCII. One such mark refuses the whole caption; nothing is trimmed or cut to
// make it fit, as the leading space shows.
TEST_F(URLLabelTest, AnythingButAPlainAddressIsRefused) {
    const char* const refused[] = {
        "",
        "quillon@example.org?subject=hi",
        "quillon@example.org?body=x",
        "quillon@example.org&cc=other@example.org",
        "quillon@example.org,other@example.org",
        "quillon@example.org;other@example.org",
        "quillon @example.org",
        " quillon@example.org",
        "quillon@example.org\n",
        "quillon@example.org\r\nBcc: other@example.org",
        "quillon\t@example.org",
        "javascript:alert(1)",
        "javascript:alert(1)@example.org",
        "file:///etc/passwd",
        "quillon@example.org#top",
        "quillon@example.org/x",
        "%0aquillon@example.org",
        "quillon@ex@ample.org",
        "quillon.example.org",
        "@example.org",
        "quillon@",
        "quillon@.example.org",
        "quillon@example..org",
        "quillon@-example.org",
        "<quillon@example.org>",
        "\"q\"@example.org",
        "quill\x7fon@example.org",
        "qu\xc3\xa9@example.org",
    };
    for (const char* caption : refused) {
        URLLabel label;
        label.setText(QString::fromUtf8(caption));
        EXPECT_TRUE(label.mailUrl().isEmpty()) << caption;
        // The click is tried as well as the address, since a refused caption must also do nothing
        // when pressed.
        QTest::mouseClick(&label, Qt::LeftButton);
    }
    // One check after the loop is enough, because the list is not emptied between captions.
    EXPECT_TRUE(opened.empty());
}

TEST_F(URLLabelTest, LeftClickOpensTheLinkOnce) {
    URLLabel label;
    label.setText("quillon@example.org");
    QTest::mouseClick(&label, Qt::LeftButton);
    // A click is a press and a release, and the two together must open the link once. The
    // assertion also guards the front() below against an empty list.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), QUrl("mailto:quillon@example.org"));
}

TEST_F(URLLabelTest, OtherClicksOpenNothing) {
    URLLabel label;
    label.setText("quillon@example.org");
    QTest::mouseClick(&label, Qt::RightButton);
    QTest::mouseClick(&label, Qt::MiddleButton);
    // Pressed on the link, released off it.
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(2, 2));
    // Five pixels past the right edge, so the label gets the release of its own press but at a
    // point outside it.
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(label.width() + 5, 2));
    // Released on it without a press there.
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(opened.empty());
}

TEST_F(URLLabelTest, LooksLikeAMailLink) {
    QWidget page;
    QFont face(QStringLiteral("Arial"));
    face.setPixelSize(15);
    page.setFont(face);
    // Created after the page's font is set and owned by the page, so it takes over that font.
    URLLabel& label = *new URLLabel(&page);
    // The tags must stay visible as typed: a caption is shown as plain text and not read as
    // markup.
    label.setText("<b>quillon@example.org</b>");
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    // Its window's face, underlined.
    EXPECT_EQ(label.font().family(), "Arial");
    // The underline is added to the inherited font, so the size of 15 pixels has to survive it.
    EXPECT_EQ(label.font().pixelSize(), 15);
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(label.focusPolicy(), Qt::NoFocus);
}

TEST_F(URLLabelTest, SizedToItsCaption) {
    URLLabel label;
    label.setText("q@example.org");
    // No layout is involved and the label is not shown, so setting the text must itself resize it.
    EXPECT_EQ(label.size(), label.sizeHint());
    // Kept before the caption changes, to prove that the second, longer one makes the label grow.
    const int shortWidth = label.width();
    label.setText("quillon.comments@example.org");
    EXPECT_EQ(label.size(), label.sizeHint());
    EXPECT_GT(label.width(), shortWidth);
}

} // namespace
} // namespace quillon
