# SPDX-FileCopyrightText: 2026 Kestrune
# SPDX-License-Identifier: GPL-3.0-or-later
# ICU's libraries as the targets ICU::uc, ICU::i18n and ICU::data. A program whose property
# KESTRUNE_STATIC_ICU is true links ICU's static archives instead of its shared libraries, where
# the archives are installed (Debian's libicu-dev ships them): loading and relocating the shared
# libraries is a large part of a short process's run. Every other target links the shared ones.
#
# The targets are made here, before FindICU, which then only finds the files: an imported
# library has one file for every program, while a link interface can choose per program.
set(kestrune_icu_components uc i18n data)
foreach(component IN LISTS kestrune_icu_components)
    add_library(ICU::${component} INTERFACE IMPORTED)
endforeach()
find_package(ICU 72 REQUIRED COMPONENTS ${kestrune_icu_components})
find_package(Threads REQUIRED)

set(wants_static "$<BOOL:$<TARGET_PROPERTY:KESTRUNE_STATIC_ICU>>")
# Each archive names the archives it needs after it: i18n needs uc, uc needs data.
set(archive_needs_i18n kestrune_icu_uc_archive)
set(archive_needs_uc kestrune_icu_data_archive Threads::Threads ${CMAKE_DL_LIBS})
set(archive_needs_data)
foreach(component i18n uc data)  # each archive's needs made before it
    string(TOUPPER ${component} upper)
    set(shared "${ICU_${upper}_LIBRARY}")
    get_filename_component(directory "${shared}" DIRECTORY)
    set(archive "${directory}/libicu${component}.a")
    set(chosen "${shared}")
    if(EXISTS "${archive}")
        add_library(kestrune_icu_${component}_archive STATIC IMPORTED)
        set_target_properties(kestrune_icu_${component}_archive PROPERTIES
            IMPORTED_LOCATION "${archive}"
            INTERFACE_LINK_LIBRARIES "${archive_needs_${component}}")
        set(chosen "$<IF:${wants_static},kestrune_icu_${component}_archive,${shared}>")
    endif()
    set_target_properties(ICU::${component} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${ICU_INCLUDE_DIR}"
        INTERFACE_LINK_LIBRARIES "${chosen}")
endforeach()
set_property(TARGET ICU::uc APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${CMAKE_DL_LIBS})

# Links `target` with ICU, the C++ library and libgcc statically, where that is possible.
function(kestrune_link_statically target)
    set_target_properties(${target} PROPERTIES KESTRUNE_STATIC_ICU ON)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
endfunction()
