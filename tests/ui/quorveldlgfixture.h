// A main window wired to fakes: store answers from a script, messages recorded, modal windows
// scripted, help opened by a recorder. Reaches the controls by their form names.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "fakestore.h"
#include "recordingmessageservice.h"
#include "scripteddialogrunner.h"
#include "tempdir.h"
#include "ui/helplauncher.h"
#include "ui/quorveldlg.h"

// Server name the fake store is built with.
inline constexpr char kTestServer[] = "store.test.example";

class CQuorvelDlgFixture : public ::testing::Test {
 protected:
  // Members are built in declaration order, which the initializer list follows: m_store and m_help
  // take paths from m_dir, and m_transport and m_session refer into m_store, so none of these may
  // move above what they use.
  CQuorvelDlgFixture()
      : m_store(kTestServer, m_dir.File("witlog.txt")),
        m_transport(m_store.Transport()),
        m_session(m_store.Session()),
        m_help(m_dir.File("Quorvel Manual.chm"), m_messages, [this](const QUrl& url) {
          // Each URL the help launcher opens is recorded instead of opened; returning true reports
          // the opening as succeeded.
          m_arrOpenedUrls.push_back(url);
          return true;
        }) {
    // The window is built last, once every fake it is handed exists.
    m_pDlg = std::make_unique<CQuorvelDlg>(m_session, m_messages, m_runner, m_help);
  }

  CQuorvelDlg& Dlg() { return *m_pDlg; }
  QLineEdit* Edit(const char* szName) { return Find<QLineEdit>(szName); }
  QPushButton* Button(const char* szName) { return Find<QPushButton>(szName); }
  QTreeWidget* WellTree() { return Find<QTreeWidget>("m_treeWells"); }
  QListWidget* DataObjectList() { return Find<QListWidget>("m_listDataObjects"); }
  void Type(const char* szName, const char* szText) { Edit(szName)->setText(szText); }

  // The well tree as text: each top-level item, then its children indented by two blanks.
  std::vector<std::string> WellTreeLines() {
    // Only two levels are read; deeper items are left out. A well "A" with one child "x" gives
    // {"A", "  x"}.
    std::vector<std::string> arrLines;
    QTreeWidget* pTree = WellTree();
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
      QTreeWidgetItem* pItem = pTree->topLevelItem(i);
      arrLines.push_back(pItem->text(0).toStdString());
      for (int j = 0; j < pItem->childCount(); ++j)
        arrLines.push_back("  " + pItem->child(j)->text(0).toStdString());
    }
    return arrLines;
  }
  std::vector<std::string> DataObjectLines() {
    std::vector<std::string> arrLines;
    for (int i = 0; i < DataObjectList()->count(); ++i)
      arrLines.push_back(DataObjectList()->item(i)->text().toStdString());
    return arrLines;
  }

  template <class TWidget>
  TWidget* Find(const char* szName) {
    // findChild searches all descendants by object name, not just direct children.
    auto* pWidget = m_pDlg->findChild<TWidget*>(QString::fromLatin1(szName));
    // A missing control fails the test without ending it, and nullptr is returned.
    EXPECT_NE(pWidget, nullptr) << "no control named " << szName;
    return pWidget;
  }

  CTempDir m_dir;
  CRecordingMessageService m_messages;
  CFakeStore m_store;
  CFakeHttpTransport& m_transport;
  CStoreSession& m_session;
  CScriptedDialogRunner m_runner;
  std::vector<QUrl> m_arrOpenedUrls;
  CHelpLauncher m_help;
  // Declared last, so the window is destroyed before the fakes it refers to.
  std::unique_ptr<CQuorvelDlg> m_pDlg;
};
