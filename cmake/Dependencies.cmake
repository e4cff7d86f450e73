# Every dependency is a Debian package installed by scripts/bootstrap.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
find_package(GTest CONFIG REQUIRED)
find_package(benchmark CONFIG REQUIRED)

# CMake's own FindBullet; Debian's BulletConfig.cmake is broken.
find_package(Bullet REQUIRED)
add_library(hc_bullet INTERFACE)
target_include_directories(hc_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(hc_bullet INTERFACE ${BULLET_LIBRARIES})

# Recast/Detour ship neither a CMake config nor a pkg-config file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
add_library(hc_recast INTERFACE)
target_include_directories(hc_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
foreach(lib DetourTileCache DetourCrowd Detour Recast DebugUtils)
  find_library(RECAST_${lib}_LIB ${lib} REQUIRED)
  target_link_libraries(hc_recast INTERFACE ${RECAST_${lib}_LIB})
endforeach()

pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
