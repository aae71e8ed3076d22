#pragma once
// The corporate faces shipped beside the program, registered for this
// process only; a missing or unreadable file is ignored.
#include <QString>
#include <QStringList>
#include <vector>

namespace fonts {
std::vector<int> addPrivate(const QString& folder, const QStringList& files);
void removePrivate(const std::vector<int>& ids);
} // namespace fonts
