#include "dsp/GainReductionInfo.h"
