#include "preferences/PreferenceManager.h"

namespace quillfern
{
PreferenceManager::PreferenceManager() = default;
} // namespace quillfern
