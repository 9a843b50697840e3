// CDataTreeNode: one item of the data selection tree as plain data: the item's text (its identity,
// see CDataTreeLister) and whether its check box is ticked, with its children in tree order. The
// window converts its check-box tree to and from this form; quorvel-cli prints it. A node owns its
// children. Plain value; any thread.
#pragma once

#include <string>
#include <vector>

struct CDataTreeNode {
  std::string strText;
  bool bTicked = false;
  std::vector<CDataTreeNode> arrChildren;

  // Appends a child with strText and returns it (valid until the next append to this node).
  CDataTreeNode& AddChild(std::string strChildText) {
    arrChildren.push_back(CDataTreeNode{std::move(strChildText), false, {}});
    return arrChildren.back();
  }
};
