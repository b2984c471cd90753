#pragma once

#include <optional>

// The launcher's two keyboard areas: the search field (the box's, or the actions
// palette's) and the list below it. None means neither has the keyboard.
enum class FocusArea { search, results };
using OptionalFocusArea = std::optional<FocusArea>;
