<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name></name>
    <message id="Connect-App-link">
        <source>App link</source>
        <translation>Enlace de la aplicación</translation>
    </message>
    <message id="Connect-Connection">
        <source>Connection</source>
        <translation>Conexión</translation>
    </message>
    <message id="ConnectProgressBar-Configurating">
        <source>Configuring…</source>
        <translation>Configurando…</translation>
    </message>
    <message id="SettingsController-The-code-is-incorrect-or-has-ex">
        <source>The code is incorrect or has expired.</source>
        <translation>El código es incorrecto o ha caducado.</translation>
    </message>
    <message id="action_all_servers">
        <source>All servers…</source>
        <translation>Todos los servidores…</translation>
    </message>
    <message id="action_autorun">
        <source>Launch at login</source>
        <translation>Iniciar al abrir sesión</translation>
    </message>
    <message id="action_back">
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message id="action_buy_vpn">
        <source>Buy VPN</source>
        <translation>Comprar VPN</translation>
    </message>
    <message id="action_close">
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message id="action_copy_app_link">
        <source>Copy app link</source>
        <translation>Copiar enlace de la aplicación</translation>
    </message>
    <message id="action_copy_code">
        <source>Copy access code</source>
        <translation>Copiar código de acceso</translation>
    </message>
    <message id="action_copy_ip">
        <source>Copy IP address</source>
        <translation>Copiar dirección IP</translation>
    </message>
    <message id="action_copy_log">
        <source>Copy log</source>
        <translation>Copiar registro</translation>
    </message>
    <message id="action_login">
        <source>Log in</source>
        <translation>Iniciar sesión</translation>
    </message>
    <message id="action_logout">
        <source>Log out</source>
        <translation>Cerrar sesión</translation>
    </message>
    <message id="action_open_log_folder">
        <source>Open log folder</source>
        <translation>Abrir carpeta de registros</translation>
    </message>
    <message id="action_remember">
        <source>Remember code</source>
        <translation>Recordar código</translation>
    </message>
    <message id="action_show_qr">
        <source>Show access code as QR code</source>
        <translation>Mostrar el código de acceso como código QR</translation>
    </message>
    <message id="aler_cancel">
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message id="alert_keyring_stayed_locked">
        <source>The keyring stayed locked: you can connect, but the VPN password will not be remembered after you quit.</source>
        <translation>El llavero siguió bloqueado: puede conectarse, pero la contraseña de la VPN no se recordará al salir.</translation>
    </message>
    <message id="alert_leave">
        <source>Are you sure you want to log out?</source>
        <translation>¿Seguro que quiere cerrar sesión?</translation>
    </message>
    <message id="alert_server_list_unavailable">
        <source>The server list could not be loaded. Trying again…</source>
        <translation>No se pudo cargar la lista de servidores. Reintentando…</translation>
    </message>
    <message id="alert_service_certificate_refused">
        <source>The service's certificate was refused, so nothing was sent. Someone may be intercepting the connection.</source>
        <translation>Se rechazó el certificado del servicio, así que no se envió nada. Es posible que alguien esté interceptando la conexión.</translation>
    </message>
    <message id="alert_service_failing">
        <source>The service is having trouble. Please try again later.</source>
        <translation>El servicio tiene problemas. Inténtalo de nuevo más tarde.</translation>
    </message>
    <message id="alert_session_ended">
        <source>Your session has ended: the service did not renew it. The code may have expired or be in use on too many devices. Please log in again.</source>
        <translation>Tu sesión ha terminado: el servicio no la renovó. Puede que el código haya caducado o se use en demasiados dispositivos. Inicia sesión de nuevo.</translation>
    </message>
    <message id="alert_tunnel_access_denied">
        <source>This user may not manage VPN connections on this computer.</source>
        <translation>Este usuario no puede administrar conexiones VPN en este equipo.</translation>
    </message>
    <message id="alert_tunnel_authentication_failed">
        <source>The VPN server did not accept the sign-in. Please try again later or contact support.</source>
        <translation>El servidor VPN no aceptó el inicio de sesión. Inténtelo de nuevo más tarde o contacte con el soporte.</translation>
    </message>
    <message id="alert_tunnel_backend_missing">
        <source>No VPN service that Ulvex VPN can use is installed. Please install NetworkManager's strongSwan plugin (network-manager-strongswan).</source>
        <translation>No hay instalado ningún servicio VPN que Ulvex VPN pueda usar. Instale el complemento strongSwan de NetworkManager (network-manager-strongswan).</translation>
    </message>
    <message id="alert_tunnel_certificate_rejected">
        <source>The VPN server could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>El servidor VPN no pudo demostrar su identidad, así que no se estableció la conexión. Pruebe otra ubicación.</translation>
    </message>
    <message id="alert_tunnel_keyring_locked">
        <source>The keyring is locked, so the VPN password could not be read. Please unlock the keyring when it asks, and connect again.</source>
        <translation>El llavero está bloqueado, así que no se pudo leer la contraseña de la VPN. Desbloquee el llavero cuando lo pida y vuelva a conectarse.</translation>
    </message>
    <message id="alert_tunnel_keyring_missing">
        <source>No keyring is running, so the VPN password could not be read. Please connect again to enter it anew for this session.</source>
        <translation>No hay ningún llavero en ejecución, así que no se pudo leer la contraseña de la VPN. Vuelva a conectarse para proporcionarla de nuevo en esta sesión.</translation>
    </message>
    <message id="alert_tunnel_refused">
        <source>The VPN server refused the connection. Please try another location.</source>
        <translation>El servidor VPN rechazó la conexión. Pruebe otra ubicación.</translation>
    </message>
    <message id="alert_tunnel_refused_or_unverified">
        <source>The VPN server refused the connection or could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>El servidor VPN rechazó la conexión o no pudo demostrar su identidad, así que no se estableció la conexión. Pruebe otra ubicación.</translation>
    </message>
    <message id="alert_tunnel_secret_unavailable">
        <source>The VPN password could not be read from the keyring. Please unlock the keyring and try again.</source>
        <translation>No se pudo leer la contraseña de la VPN del llavero. Desbloquee el llavero e inténtelo de nuevo.</translation>
    </message>
    <message id="alert_tunnel_server_unreachable">
        <source>The VPN server does not answer. Please check your internet connection or try another location.</source>
        <translation>El servidor VPN no responde. Compruebe su conexión a internet o pruebe otra ubicación.</translation>
    </message>
    <message id="alert_tunnel_service_unavailable">
        <source>The system's VPN service is not running. Please start it and try again.</source>
        <translation>El servicio VPN del sistema no está en ejecución. Inícielo e inténtelo de nuevo.</translation>
    </message>
    <message id="app_name">
        <source>Ulvex VPN</source>
        <translation>Ulvex VPN</translation>
    </message>
    <message id="autorun_hint">
        <source>Start Ulvex VPN automatically when you log in to your computer.</source>
        <translation>Iniciar Ulvex VPN automáticamente al abrir sesión en el equipo.</translation>
    </message>
    <message id="code_copied">
        <source>Access code copied</source>
        <translation>Código de acceso copiado</translation>
    </message>
    <message id="code_is_empty">
        <source>Please enter your access code.</source>
        <translation>Introduzca su código de acceso.</translation>
    </message>
    <message id="connecting">
        <source>Connecting…</source>
        <translation>Conectando…</translation>
    </message>
    <message id="connection_error">
        <source>Unable to connect. Please check your internet connection and try again.</source>
        <translation>No se puede conectar. Compruebe su conexión a internet e inténtelo de nuevo.</translation>
    </message>
    <message id="copied">
        <source>copied</source>
        <translation>copiado</translation>
    </message>
    <message id="error_parsing_json">
        <source>The server's response could not be read. Please try again later.</source>
        <translation>No se pudo leer la respuesta del servidor. Inténtelo de nuevo más tarde.</translation>
    </message>
    <message id="error_serialization_json">
        <source>The request could not be prepared. Please try again.</source>
        <translation>No se pudo preparar la solicitud. Inténtelo de nuevo.</translation>
    </message>
    <message id="hide">
        <source>Hide Ulvex VPN</source>
        <translation>Ocultar Ulvex VPN</translation>
    </message>
    <message id="hint_activation_code">
        <source>Enter access code</source>
        <translation>Introduzca el código de acceso</translation>
    </message>
    <message id="ip_copied">
        <source>IP address copied</source>
        <translation>Dirección IP copiada</translation>
    </message>
    <message id="logs_copied">
        <source>Log copied</source>
        <translation>Registro copiado</translation>
    </message>
    <message id="network_is_unavailable">
        <source>No internet connection. Please check your network and try again.</source>
        <translation>No hay conexión a internet. Compruebe su red e inténtelo de nuevo.</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message id="remember_hint">
        <source>Fill in your access code automatically the next time you log in.</source>
        <translation>Rellenar su código de acceso automáticamente la próxima vez que inicie sesión.</translation>
    </message>
    <message id="request_timed_out">
        <source>The request timed out. Please try again.</source>
        <translation>Se agotó el tiempo de espera de la solicitud. Inténtelo de nuevo.</translation>
    </message>
    <message id="server_is_unavailable">
        <source>The server is unavailable. Please try again later.</source>
        <translation>El servidor no está disponible. Inténtelo de nuevo más tarde.</translation>
    </message>
    <message id="share_url">
        <source>https://ulvex.com/download</source>
        <translation>https://ulvex.com/download</translation>
    </message>
    <message id="show">
        <source>Show %1</source>
        <translation>Mostrar %1</translation>
    </message>
    <message id="status_connecting">
        <source>Connecting…</source>
        <translation>Conectando…</translation>
    </message>
    <message id="status_disconnecting">
        <source>Disconnecting…</source>
        <translation>Desconectando…</translation>
    </message>
    <message id="status_formated_lable">
        <source>Step %1 of 2: %2</source>
        <translation>Paso %1 de 2: %2</translation>
    </message>
    <message id="status_reconnecting">
        <source>Reconnecting…</source>
        <translation>Reconectando…</translation>
    </message>
    <message id="subscription_url">
        <source>https://ulvex.com/subscription</source>
        <translation>https://ulvex.com/subscription</translation>
    </message>
    <message id="support">
        <source>Support</source>
        <translation>Soporte</translation>
    </message>
    <message id="support_url">
        <source>https://ulvex.com/support</source>
        <translation>https://ulvex.com/support</translation>
    </message>
    <message id="technical_error_on_client_side">
        <source>Something went wrong while processing the request. Please try again later.</source>
        <translation>Algo salió mal al procesar la solicitud. Inténtelo de nuevo más tarde.</translation>
    </message>
    <message id="text_100+">
        <source>100+</source>
        <translation>100+</translation>
    </message>
    <message id="text_autorun_failed">
        <source>Launch at login could not be changed: the autostart entry in %1 could not be written.</source>
        <translation>No se pudo cambiar el inicio al abrir sesión: no se pudo escribir la entrada de inicio automático en %1.</translation>
    </message>
    <message id="text_block_traffic_when_off">
        <source>Block traffic when the VPN is off</source>
        <translation>Bloquear el tráfico cuando la VPN está desactivada</translation>
    </message>
    <message id="text_code_control_characters">
        <source>The code contains characters that cannot be part of it. Please type it again.</source>
        <translation>El código contiene caracteres que no pueden formar parte de él. Escríbelo de nuevo.</translation>
    </message>
    <message id="text_connection_type">
        <source>Connection type</source>
        <translation>Tipo de conexión</translation>
    </message>
    <message id="text_coonnect">
        <source>Connect</source>
        <translation>Conectar</translation>
    </message>
    <message id="text_coonnection_log">
        <source>Connection log</source>
        <translation>Registro de conexión</translation>
    </message>
    <message id="text_enter_code">
        <source>Enter a valid access code to continue.</source>
        <translation>Introduzca un código de acceso válido para continuar.</translation>
    </message>
    <message id="text_favorite">
        <source>Favorites</source>
        <translation>Favoritos</translation>
    </message>
    <message id="text_favourite_server">
        <source>Favorite: %1</source>
        <translation>Favorito: %1</translation>
    </message>
    <message id="text_free">
        <source>All servers</source>
        <translation>Todos los servidores</translation>
    </message>
    <message id="text_launch_description">
        <source>Choose from 100+ servers worldwide and enjoy premium speed and privacy.</source>
        <translation>Elija entre 100+ servidores de todo el mundo y disfrute de velocidad y privacidad premium.</translation>
    </message>
    <message id="text_login_not_kept">
        <source>No keyring is available: you can log in and connect, but the login will not be remembered after you quit.</source>
        <translation>No hay ningún llavero disponible: puedes iniciar sesión y conectarte, pero el inicio de sesión no se recordará al salir.</translation>
    </message>
    <message id="text_login_try_description">
        <source>Don't have an access code yet? Buy one and start browsing safely in minutes.</source>
        <translation>¿Aún no tiene un código de acceso? Compre uno y navegue de forma segura en pocos minutos.</translation>
    </message>
    <message id="text_no_such_key_exists">
        <source>This access code does not exist. Please check it and try again.</source>
        <translation>Este código de acceso no existe. Compruébelo e inténtelo de nuevo.</translation>
    </message>
    <message id="text_premium">
        <source>premium</source>
        <translation>premium</translation>
    </message>
    <message id="text_qr_code_too_long">
        <source>This code is too long to show as a QR code. Copy it instead.</source>
        <translation>Este código es demasiado largo para mostrarlo como código QR. Cópialo en su lugar.</translation>
    </message>
    <message id="text_remaining">
        <source>Time left: %1 d %2 h</source>
        <translation>Tiempo restante: %1 d %2 h</translation>
    </message>
    <message id="text_secured">
        <source>secured</source>
        <translation>protegida</translation>
    </message>
    <message id="text_securily">
        <source>securely</source>
        <translation>de forma segura</translation>
    </message>
    <message id="text_select_location">
        <source>Select location</source>
        <translation>Elija una ubicación</translation>
    </message>
    <message id="text_select_server">
        <source>Select server</source>
        <translation>Elegir servidor</translation>
    </message>
    <message id="text_settings">
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message id="text_surf_the_web_securily">
        <source>Surf the web securely</source>
        <translation>Navegue por internet de forma segura</translation>
    </message>
    <message id="text_unsecured">
        <source>unsecured</source>
        <translation>no protegida</translation>
    </message>
    <message id="text_your_code">
        <source>Your access code</source>
        <translation>Su código de acceso</translation>
    </message>
    <message id="text_your_ip_address">
        <source>Your IP address</source>
        <translation>Su dirección IP</translation>
    </message>
    <message id="text_your_location_label">
        <source>Your location</source>
        <translation>Su ubicación</translation>
    </message>
    <message id="token_is_dead">
        <source>Your session has expired. Please log in again.</source>
        <translation>Su sesión ha caducado. Inicie sesión de nuevo.</translation>
    </message>
    <message id="turn_off">
        <source>Disconnect</source>
        <translation>Desconectar</translation>
    </message>
    <message id="unknown_error">
        <source>An unknown error occurred. Please try again.</source>
        <translation>Se produjo un error desconocido. Inténtelo de nuevo.</translation>
    </message>
</context>
</TS>
