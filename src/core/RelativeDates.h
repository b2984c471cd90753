#pragma once

#include "platform/RelativeDateFormatter.h"

// The one shared relative-date formatter, abbreviated units.
const RelativeDateFormatter& relativeDateFormatter();
