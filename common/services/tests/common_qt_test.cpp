// The helpers that need the running Qt application, offscreen: context help
// reaching a recording URL opener, and a masked bitmap drawn over a coloured
// widget.
#include <rvcommon/CRVCommonUtility.h>

#include <fd/help.h>
#include <fd/testsupport.h>
#include <fd/ui_test_seam.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using qvstd::CQVString;

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "rvcommon_qt_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// A share folder with the help book "book" holding its contents page and
// topic 5, and every URL opened recorded instead of shown.
class ContextHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    const std::string book = share_.path() + "/help/book";
    std::filesystem::create_directories(book);
    fd::test::write_text(book + "/index.html", "<html/>");
    fd::test::write_text(book + "/5.html", "<html/>");
    ::setenv("FLEETDESK_SHAREDIR", share_.path().c_str(), 1);
    fd::help::set_opener([this](const std::string& url) {
      opened_.push_back(url);
      return system_opens_;
    });
  }
  void TearDown() override {
    fd::help::set_opener({});
    ::unsetenv("FLEETDESK_SHAREDIR");
  }

  fd::test::TempDir share_;
  std::vector<std::string> opened_;
  bool system_opens_ = true;
};

QColor at(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

}  // namespace

TEST_F(ContextHelp, TopicContentsAndRefusals) {
  // No window to own the help yet.
  EXPECT_EQ(CRVCommonUtility::ShowContextHelp("book.chm", 5, "", 1, 0), 0);
  EXPECT_TRUE(opened_.empty());

  QWidget owner;
  owner.show();
  const struct {
    const char* file;
    unsigned long id;
    const char* window;
    int fall_back, relative, result;
    const char* page;  // the page opened; null: none
  } cases[] = {
      {"book.chm", 5, "NoNavi", 0, 1, 1, "/help/book/5.html"},
      {"book.chm", 5, "", 0, 0, 1, "/help/book/5.html"},
      {"book.chm", 7, "NoNavi", 1, 1, 1, "/help/book/index.html"},
      {"book.chm", 7, "", 0, 0, 0, nullptr},
      {"other.chm", 7, "", 1, 0, 0, nullptr},
      {"", 5, "", 1, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    opened_.clear();
    EXPECT_EQ(CRVCommonUtility::ShowContextHelp(c.file, c.id, c.window, c.fall_back, c.relative), c.result)
        << c.file << " " << c.id;
    if (c.page) {
      ASSERT_EQ(opened_.size(), 1u) << c.file << " " << c.id;
      EXPECT_EQ(opened_[0], "file://" + share_.path() + c.page);
    } else {
      EXPECT_TRUE(opened_.empty()) << c.file << " " << c.id;
    }
  }
}

// When nothing on the machine opens a page, one help request shows one box
// naming the page it tried: the topic when it exists (the contents are not
// tried then), else the contents.
TEST_F(ContextHelp, APageTheSystemCannotOpenGivesOneBox) {
  QWidget owner;
  owner.show();
  system_opens_ = false;
  const struct {
    unsigned long id;
    const char* page;
  } cases[] = {{5, "/help/book/5.html"}, {7, "/help/book/index.html"}};
  for (const auto& c : cases) {
    fd::ui::BoxAnswerer boxes;
    opened_.clear();
    EXPECT_EQ(CRVCommonUtility::ShowContextHelp("book.chm", c.id, "NoNavi", 1, 1), 0) << c.id;
    EXPECT_EQ(opened_, std::vector<std::string>{"file://" + share_.path() + c.page}) << c.id;
    ASSERT_EQ(boxes.requests().size(), 1u) << c.id;
    EXPECT_NE(boxes.requests()[0].text.find(share_.path() + c.page), std::string::npos) << boxes.requests()[0].text;
  }
}

// Paints a blue background, then the prepared bitmap with its mask.
class MaskedView : public QWidget {
 public:
  MaskedView(const QPixmap& image, const QBitmap& mask) : image_(image), mask_(mask) { resize(40, 30); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::blue);
    CRVCommonUtility::DrawTransparentBitmap(&painter, &mask_, 10, 5, 8, 8, &image_, 0, 0);
    CRVCommonUtility::DrawTransparentBitmap(&painter, &mask_, 25, 5, 4, 4, &image_, 4, 4);
  }

 private:
  QPixmap image_;
  QBitmap mask_;
};

TEST(TransparentBitmap, MaskedDrawOverAColouredWidget) {
  app();
  // An 8x8 image: a magenta frame one pixel wide around a green square with
  // one red pixel at (4, 4).
  QImage source(8, 8, QImage::Format_RGB32);
  source.fill(QColor(Qt::magenta));
  for (int y = 1; y < 7; ++y) {
    for (int x = 1; x < 7; ++x) source.setPixel(x, y, qRgb(0, 255, 0));
  }
  source.setPixel(4, 4, qRgb(255, 0, 0));

  // The colour named, or taken from a pixel when 0.
  const struct {
    unsigned int colour;
    int x, y;
  } forms[] = {{qRgb(255, 0, 255), 3, 3}, {0, 0, 0}, {0xff00ffu, 6, 6}};
  for (const auto& form : forms) {
    QPixmap image = QPixmap::fromImage(source);
    QBitmap mask;
    CRVCommonUtility::PrepareMask(&image, &mask, form.colour, form.x, form.y);
    ASSERT_EQ(mask.size(), QSize(8, 8));
    const QImage bits = mask.toImage();
    const QImage prepared = image.toImage();
    EXPECT_EQ(at(bits, 0, 0), QColor(Qt::white)) << form.colour;
    EXPECT_EQ(at(bits, 2, 2), QColor(Qt::black)) << form.colour;
    EXPECT_EQ(at(prepared, 0, 7), QColor(Qt::black)) << form.colour;  // transparent pixels turn black
    EXPECT_EQ(at(prepared, 2, 2), QColor(Qt::green)) << form.colour;
  }

  QPixmap image = QPixmap::fromImage(source);
  QBitmap mask;
  CRVCommonUtility::PrepareMask(&image, &mask, 0, 0, 0);
  MaskedView view(image, mask);
  view.show();
  const QImage shot = view.grab().toImage();
  ASSERT_EQ(shot.size(), QSize(40, 30));
  EXPECT_TRUE(shot.save(QString(FD_TEST_BINARY_DIR) + "/rvcommon_transparent_bitmap.png"));
  const struct {
    int x, y;
    QColor colour;
  } pixels[] = {
      {0, 0, Qt::blue},     {10, 5, Qt::blue},   // the frame keeps the background
      {17, 12, Qt::blue},   {11, 6, Qt::green},  // inside: the image
      {14, 9, Qt::red},     {16, 11, Qt::green},
      {25, 5, Qt::red},     {26, 6, Qt::green},  // the part from (4, 4)
      {28, 8, Qt::blue},    {29, 9, Qt::blue},   // its frame pixel, and beyond its size
  };
  for (const auto& p : pixels) EXPECT_EQ(at(shot, p.x, p.y), p.colour) << p.x << "," << p.y;

  // Nothing to draw from or onto: no effect, no crash.
  CRVCommonUtility::PrepareMask(nullptr, &mask, 0, 0, 0);
  CRVCommonUtility::DrawTransparentBitmap(nullptr, &mask, 0, 0, 8, 8, &image, 0, 0);
}
