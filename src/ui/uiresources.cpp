#include "ui/uiresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the bundle's init function where it is used, so it must be used
// outside any namespace (an unnamed one would give the declaration internal linkage).
static void RegisterBundle() { Q_INIT_RESOURCE(quorvel); }

void InitUiResources() {
  static const bool bRegistered = (RegisterBundle(), true);
  (void)bRegistered;
}

QIcon AppIcon() {
  InitUiResources();
  QIcon icon;
  for (int nSize : {16, 32, 48, 256})
    icon.addFile(QStringLiteral(":/icons/quorvel-%1.png").arg(nSize), QSize(nSize, nSize));
  return icon;
}
