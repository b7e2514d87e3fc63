# Parsing Qt's headers is most of the compile time of a translation unit here, so the headers most
# files include are precompiled once for the core library and once for the interface library, and
# every other target reuses the one of the library it builds on (a precompiled header is only valid
# for the Qt module macros it was built with). Qt Test's headers stay out: they depend on a macro
# whose value is each test's own folder.
option(ULVEX_PRECOMPILE_HEADERS "Precompile the most included Qt and standard headers" ON)

set(ULVEX_PCH_CORE_HEADERS
    <QByteArray> <QDateTime> <QDBusConnection> <QDBusMessage> <QList> <QNetworkAccessManager>
    <QNetworkReply> <QObject> <QPointer> <QSettings> <QString> <QTimer> <QUrl>
    <functional> <memory> <optional> <vector>)
set(ULVEX_PCH_UI_HEADERS ${ULVEX_PCH_CORE_HEADERS}
    <QApplication> <QColor> <QGraphicsDropShadowEffect> <QHBoxLayout> <QLabel> <QMouseEvent>
    <QPainter> <QPixmap> <QPropertyAnimation> <QPushButton> <QVBoxLayout> <QWidget>)

# ulvex_precompile_headers(<target> CORE|UI)
function(ulvex_precompile_headers target group)
    if(NOT ULVEX_PRECOMPILE_HEADERS)
        return()
    endif()
    target_precompile_headers(${target} PRIVATE ${ULVEX_PCH_${group}_HEADERS})
endfunction()

# ulvex_reuse_precompiled_headers(<target> <host>): the host's precompiled header, when there is one.
function(ulvex_reuse_precompiled_headers target host)
    if(ULVEX_PRECOMPILE_HEADERS)
        target_precompile_headers(${target} REUSE_FROM ${host})
    endif()
endfunction()

# Sets <out> to TRUE when one of the given libraries brings Qt Widgets, directly or through others.
function(ulvex_links_widgets out)
    set(pending ${ARGN})
    set(seen)
    while(pending)
        list(POP_FRONT pending library)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
        if(library STREQUAL "Qt6::Widgets")
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        if(TARGET ${library} AND NOT library IN_LIST seen)
            list(APPEND seen ${library})
            get_target_property(interface ${library} INTERFACE_LINK_LIBRARIES)
            if(interface)
                list(APPEND pending ${interface})
            endif()
        endif()
    endwhile()
    set(${out} FALSE PARENT_SCOPE)
endfunction()
