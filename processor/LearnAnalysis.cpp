#include "processor/LearnAnalysis.h"
