#pragma once
// The Windows build has no Qt: the windows' pictures are resources of the
// program itself (app/windows/talvorn.rc), so registering Qt's resources
// does nothing there.
#define Q_INIT_RESOURCE(name) ((void)0)
