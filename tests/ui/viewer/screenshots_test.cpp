// The pictures of the manual, made from the real windows on Qt's offscreen platform: each window
// is filled with demo data (a fake store's answers, the SQLite test database) and grabbed to a
// PNG. With QUORVEL_SCREENSHOT_DIR set (scripts/screenshots.sh) the pictures go there, the
// manual's images folder; otherwise to a scratch folder, and the test checks that each window
// draws a whole picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QPixmap>
#include <QTabWidget>
#include <QTreeWidget>
#include <cmath>
#include <filesystem>

#include "common/profile.h"
#include "db/connectdbdlg.h"
#include "db/dynadatabase.h"
#include "dbtestenv.h"
#include "quorveldlgfixture.h"
#include "storeddata.h"
#include "storereplies.h"
#include "tempdir.h"
#include "ui/aboutdlg.h"
#include "ui/helpwindow.h"
#include "ui/viewer/logplotview.h"
#include "ui/viewer/storeddatadlg.h"
#include "ui/wellselect/welllistdlg.h"

namespace {

class ScreenshotTest : public CQuorvelDlgFixture {
 protected:
  std::string OutputDir() {
    const char* pszDir = std::getenv("QUORVEL_SCREENSHOT_DIR");
    return pszDir != nullptr && *pszDir ? std::string(pszDir) : m_scratch.Path().string();
  }
  // Shows the window at its size, lets it lay out and draw, and saves what it drew.
  void Grab(QWidget& window, const char* pszName, QSize size) {
    window.resize(size);
    window.show();
    QApplication::processEvents();
    QPixmap picture = window.grab();
    std::string strPath = OutputDir() + "/" + pszName + ".png";
    ASSERT_TRUE(picture.save(QString::fromStdString(strPath), "PNG")) << strPath;
    QImage image = picture.toImage();
    EXPECT_EQ(image.size(), window.size() * picture.devicePixelRatio()) << pszName << " drawn whole";
    // A drawn window has more than a handful of colours.
    std::set<QRgb> setColours;
    for (int y = 0; y < image.height(); y += 7)
      for (int x = 0; x < image.width(); x += 7) setColours.insert(image.pixel(x, y));
    EXPECT_GT(setColours.size(), 3u) << pszName << " looks blank";
    window.hide();
  }
  // A well of the demo kind, deep enough to look like one: three curves over 600 m and a survey
  // that builds to 60 degrees and turns.
  void WriteShowcaseWell(CDynaDatabase& database) {
    ASSERT_TRUE(storeddata::ClearTables(database).IsOk());
    ASSERT_TRUE(storeddata::WriteWell(database, "100/01-01-001-01W5/00", "Alder", "Quorvel Demo Energy").IsOk());
    ASSERT_TRUE(storeddata::WriteWell(database, "100/02-11-002-03W5/00", "Birch", "Quorvel Demo Energy").IsOk());
    std::vector<CXYSample> arrGR, arrRHOB, arrNPHI, arrRT;
    for (int i = 0; i < 4000; ++i) {
      double dDepth = 1500.0 + i * 0.1524;
      double dShale = 0.5 + 0.5 * std::sin(i / 180.0) * std::cos(i / 47.0);
      arrGR.push_back({dDepth, 20.0 + 110.0 * dShale + 6.0 * std::sin(i * 1.7)});
      arrRHOB.push_back({dDepth, (i > 1700 && i < 1900) ? -999.25 : 2.65 - 0.35 * (1 - dShale) + 0.02 * std::cos(i * 2.3)});
      arrNPHI.push_back({dDepth, 0.05 + 0.3 * dShale + 0.01 * std::sin(i * 3.1)});
      arrRT.push_back({dDepth, std::pow(10.0, 0.3 + 1.8 * (1 - dShale) + 0.05 * std::sin(i * 0.9))});
    }
    ASSERT_TRUE(storeddata::WriteCurve(database, "100/01-01-001-01W5/00", "GR", "API", "-999.25", arrGR).IsOk());
    ASSERT_TRUE(storeddata::WriteCurve(database, "100/01-01-001-01W5/00", "RHOB", "G/C3", "-999.25", arrRHOB).IsOk());
    ASSERT_TRUE(storeddata::WriteCurve(database, "100/01-01-001-01W5/00", "NPHI", "V/V", "-999.25", arrNPHI).IsOk());
    ASSERT_TRUE(storeddata::WriteCurve(database, "100/01-01-001-01W5/00", "RT", "ohm.m", "-999.25", arrRT).IsOk());
    std::vector<CTestStation> arrStations;
    double dTVD = 0, dNorth = 0, dEast = 0, dInc = 0, dAzi = 30;
    for (int i = 0; i <= 40; ++i) {
      double dMD = i * 60.0;
      if (i > 0) {
        double dRad = dInc * M_PI / 180, dAzRad = dAzi * M_PI / 180;
        dTVD += 60 * std::cos(dRad);
        dNorth += 60 * std::sin(dRad) * std::cos(dAzRad);
        dEast += 60 * std::sin(dRad) * std::sin(dAzRad);
      }
      arrStations.push_back({dMD, dInc, dAzi, dTVD, dNorth, dEast});
      if (i >= 8) dInc = std::min(60.0, dInc + 3.0);
      if (i >= 20) dAzi += 2.5;
    }
    ASSERT_TRUE(storeddata::WriteSurvey(database, "100/01-01-001-01W5/00", "Alder MWD", arrStations).IsOk());
  }

  CTempDir m_scratch;
};

TEST_F(ScreenshotTest, WindowsOfTheManual) {
  // The main window after Connect, a well selected.
  m_transport.QueueReply(storereplies::VersionReplyWith("1.3.1.1,1.4.1.1"));
  m_transport.QueueReply(storereplies::CapabilitiesReply({"well", "wellbore", "trajectory", "log", "rig"}));
  m_transport.QueueReply(storereplies::WellsReply({{"w-alder", "Alder", "100/01-01-001-01W5/00", "", "Drilling",
                                                    "Quorvel Demo Energy"},
                                                   {"w-birch", "Birch", "100/02-11-002-03W5/00", "", "Suspended",
                                                    "Quorvel Demo Energy"}}));
  Type("m_editServer", "https://store.example.com/witsml/store");
  Type("m_editUserID", "demo");
  Dlg().OnConnect();
  WellTree()->expandAll();
  Grab(Dlg(), "main-window", QSize(900, 640));

  CAboutDlg about;
  Grab(about, "about", about.sizeHint().expandedTo(QSize(420, 200)));

  CProfile profile;
  profile.SetPath(m_dir.File("LITHOVAR32.INI"));
  CConnectDatabaseDlg connect(profile, m_messages);
  Grab(connect, "connect-database", connect.sizeHint().expandedTo(QSize(420, 260)));

  std::unique_ptr<CDynaDatabase> pDatabase = CDbTestEnvironment::Connect(EDriver::SQLite);
  ASSERT_TRUE(pDatabase);
  WriteShowcaseWell(*pDatabase);
  CWellListDlg wells(pDatabase.get(), profile, m_messages);
  Grab(wells, "select-well", wells.sizeHint().expandedTo(QSize(520, 360)));

  // Four curves, density and neutron porosity sharing a track (porosity reversed), zoomed in to
  // the stretch where RHOB has a gap, the cursor on it.
  CStoredDataDlg stored(*pDatabase, m_messages, m_runner);
  for (const char* pszCurve : {"GR", "NPHI", "RHOB", "RT"}) ASSERT_TRUE(stored.SetCurveTicked(pszCurve, true));
  auto* pTrack = stored.findChild<QSpinBox*>("m_spinTrack");
  auto* pScale = stored.findChild<QLineEdit*>("m_editScale");
  ASSERT_TRUE(stored.SelectCurve("NPHI"));
  pTrack->setValue(1);
  pScale->setText("0.45 -0.15");
  QTest::keyClick(pScale, Qt::Key_Return);
  ASSERT_TRUE(stored.SelectCurve("RHOB"));
  pTrack->setValue(1);
  pScale->setText("1.95 2.95");
  QTest::keyClick(pScale, Qt::Key_Return);
  stored.resize(1200, 760);
  stored.show();
  QApplication::processEvents();
  ASSERT_TRUE(stored.Plot()->ShowRange(1700, 1860).IsOk());
  stored.Plot()->SetCursorDepth(1781.3);
  Grab(stored, "stored-data-logs", QSize(1200, 760));
  ASSERT_TRUE(stored.SelectSurvey("Alder MWD"));
  Grab(stored, "stored-data-trajectory", QSize(1200, 760));

  CHelpWindow help;
  ASSERT_TRUE(help.ShowFile(QString::fromStdString(std::string(QUORVEL_SOURCE_DIR) + "/res/help/Quorvel Manual.html")));
  Grab(help, "help-window", QSize(800, 560));
}

}  // namespace
