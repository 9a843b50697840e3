// CDataTreeNode: one item of the data selection tree as plain data. The item's identity travels
// as fields (what kind of object it is, its uid, a curve's mnemonic, the object's name), filled
// from the store's answer when it is listed; the text the tree shows is derived from the answer
// too (see CDataTreeLister) but nothing reads identity back out of it. Whether its check box is
// ticked, and its children in tree order, complete it. The window converts its check-box tree to
// and from this form; quorvel-cli prints it. A node owns its children. Plain value; any thread.
#pragma once

#include <string>
#include <vector>

enum class EDataKind { Well, Wellbore, Rig, Trajectory, Log, Curve };

struct CDataTreeNode {
  EDataKind eKind = EDataKind::Well;
  std::string strText;      // what the tree shows; selection files match on it
  std::string strUid;       // the object's uid attribute ("" when the store gave none)
  std::string strMnemonic;  // curves only
  std::string strName;      // the object's name (a well's name, a wellbore's name …), "" when not listed
  bool bTicked = false;
  std::vector<CDataTreeNode> arrChildren;

  // Appends a child and returns it (valid until the next append to this node).
  CDataTreeNode& AddChild(CDataTreeNode child) {
    arrChildren.push_back(std::move(child));
    return arrChildren.back();
  }
};
