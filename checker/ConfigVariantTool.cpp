#include "checker/ConfigVariantTool.h"
