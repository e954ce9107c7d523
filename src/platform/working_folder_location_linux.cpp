/*
 * Gives an empty path, as no folder is fixed for every user here.
 */
#include "platform/working_folder_location.h"

QString fixedWorkingFolder()
{
    return {};
}
