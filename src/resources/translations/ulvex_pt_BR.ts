<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name></name>
    <message id="Connect-App-link">
        <source>App link</source>
        <translation>Link do aplicativo</translation>
    </message>
    <message id="Connect-Connection">
        <source>Connection</source>
        <translation>Conexão</translation>
    </message>
    <message id="ConnectProgressBar-Configurating">
        <source>Configuring…</source>
        <translation>Configurando…</translation>
    </message>
    <message id="SettingsController-The-code-is-incorrect-or-has-ex">
        <source>The code is incorrect or has expired.</source>
        <translation>O código está incorreto ou expirou.</translation>
    </message>
    <message id="action_all_servers">
        <source>All servers…</source>
        <translation>Todos os servidores…</translation>
    </message>
    <message id="action_autorun">
        <source>Launch at login</source>
        <translation>Abrir ao fazer login</translation>
    </message>
    <message id="action_back">
        <source>Back</source>
        <translation>Voltar</translation>
    </message>
    <message id="action_buy_vpn">
        <source>Buy VPN</source>
        <translation>Comprar VPN</translation>
    </message>
    <message id="action_close">
        <source>Close</source>
        <translation>Fechar</translation>
    </message>
    <message id="action_copy_app_link">
        <source>Copy app link</source>
        <translation>Copiar link do aplicativo</translation>
    </message>
    <message id="action_copy_code">
        <source>Copy access code</source>
        <translation>Copiar código de acesso</translation>
    </message>
    <message id="action_copy_ip">
        <source>Copy IP address</source>
        <translation>Copiar endereço IP</translation>
    </message>
    <message id="action_copy_log">
        <source>Copy log</source>
        <translation>Copiar registro</translation>
    </message>
    <message id="action_login">
        <source>Log in</source>
        <translation>Entrar</translation>
    </message>
    <message id="action_logout">
        <source>Log out</source>
        <translation>Sair da conta</translation>
    </message>
    <message id="action_open_log_folder">
        <source>Open log folder</source>
        <translation>Abrir pasta de registros</translation>
    </message>
    <message id="action_remember">
        <source>Remember code</source>
        <translation>Lembrar código</translation>
    </message>
    <message id="action_show_qr">
        <source>Show access code as QR code</source>
        <translation>Mostrar o código de acesso como código QR</translation>
    </message>
    <message id="aler_cancel">
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message id="alert_keyring_stayed_locked">
        <source>The keyring stayed locked: you can connect, but the VPN password will not be remembered after you quit.</source>
        <translation>O chaveiro permaneceu bloqueado: você pode se conectar, mas a senha da VPN não será lembrada depois que você sair.</translation>
    </message>
    <message id="alert_leave">
        <source>Are you sure you want to log out?</source>
        <translation>Tem certeza de que deseja sair da conta?</translation>
    </message>
    <message id="alert_server_list_unavailable">
        <source>The server list could not be loaded. Trying again…</source>
        <translation>Não foi possível carregar a lista de servidores. Tentando novamente…</translation>
    </message>
    <message id="alert_service_certificate_refused">
        <source>The service's certificate was refused, so nothing was sent. Someone may be intercepting the connection.</source>
        <translation>O certificado do serviço foi recusado, então nada foi enviado. Alguém pode estar interceptando a conexão.</translation>
    </message>
    <message id="alert_service_failing">
        <source>The service is having trouble. Please try again later.</source>
        <translation>O serviço está com problemas. Tente novamente mais tarde.</translation>
    </message>
    <message id="alert_session_ended">
        <source>Your session has ended: the service did not renew it. The code may have expired or be in use on too many devices. Please log in again.</source>
        <translation>Sua sessão terminou: o serviço não a renovou. O código pode ter expirado ou estar em uso em dispositivos demais. Faça login novamente.</translation>
    </message>
    <message id="alert_tunnel_access_denied">
        <source>This user may not manage VPN connections on this computer.</source>
        <translation>Este usuário não tem permissão para gerenciar conexões VPN neste computador.</translation>
    </message>
    <message id="alert_tunnel_authentication_failed">
        <source>The VPN server did not accept the sign-in. Please try again later or contact support.</source>
        <translation>O servidor VPN não aceitou o login. Tente novamente mais tarde ou entre em contato com o suporte.</translation>
    </message>
    <message id="alert_tunnel_backend_missing">
        <source>No VPN service that Ulvex VPN can use is installed. Please install NetworkManager's strongSwan plugin (network-manager-strongswan).</source>
        <translation>Nenhum serviço de VPN que o Ulvex VPN possa usar está instalado. Instale o plugin strongSwan do NetworkManager (network-manager-strongswan).</translation>
    </message>
    <message id="alert_tunnel_certificate_rejected">
        <source>The VPN server could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>O servidor VPN não conseguiu comprovar a própria identidade, por isso nenhuma conexão foi feita. Tente outro local.</translation>
    </message>
    <message id="alert_tunnel_keyring_locked">
        <source>The keyring is locked, so the VPN password could not be read. Please unlock the keyring when it asks, and connect again.</source>
        <translation>O chaveiro está bloqueado, então a senha da VPN não pôde ser lida. Desbloqueie o chaveiro quando ele pedir e conecte-se novamente.</translation>
    </message>
    <message id="alert_tunnel_keyring_missing">
        <source>No keyring is running, so the VPN password could not be read. Please connect again to enter it anew for this session.</source>
        <translation>Nenhum chaveiro está em execução, então a senha da VPN não pôde ser lida. Conecte-se novamente para fornecê-la de novo nesta sessão.</translation>
    </message>
    <message id="alert_tunnel_refused">
        <source>The VPN server refused the connection. Please try another location.</source>
        <translation>O servidor VPN recusou a conexão. Tente outro local.</translation>
    </message>
    <message id="alert_tunnel_refused_or_unverified">
        <source>The VPN server refused the connection or could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>O servidor VPN recusou a conexão ou não conseguiu comprovar a própria identidade, por isso nenhuma conexão foi feita. Tente outro local.</translation>
    </message>
    <message id="alert_tunnel_secret_unavailable">
        <source>The VPN password could not be read from the keyring. Please unlock the keyring and try again.</source>
        <translation>Não foi possível ler a senha da VPN no chaveiro. Desbloqueie o chaveiro e tente novamente.</translation>
    </message>
    <message id="alert_tunnel_server_unreachable">
        <source>The VPN server does not answer. Please check your internet connection or try another location.</source>
        <translation>O servidor VPN não responde. Verifique sua conexão com a internet ou tente outro local.</translation>
    </message>
    <message id="alert_tunnel_service_unavailable">
        <source>The system's VPN service is not running. Please start it and try again.</source>
        <translation>O serviço de VPN do sistema não está em execução. Inicie-o e tente novamente.</translation>
    </message>
    <message id="app_name">
        <source>Ulvex VPN</source>
        <translation>Ulvex VPN</translation>
    </message>
    <message id="autorun_hint">
        <source>Start Ulvex VPN automatically when you log in to your computer.</source>
        <translation>Abrir o Ulvex VPN automaticamente quando você fizer login no computador.</translation>
    </message>
    <message id="code_copied">
        <source>Access code copied</source>
        <translation>Código de acesso copiado</translation>
    </message>
    <message id="code_is_empty">
        <source>Please enter your access code.</source>
        <translation>Digite seu código de acesso.</translation>
    </message>
    <message id="connecting">
        <source>Connecting…</source>
        <translation>Conectando…</translation>
    </message>
    <message id="connection_error">
        <source>Unable to connect. Please check your internet connection and try again.</source>
        <translation>Não foi possível conectar. Verifique sua conexão com a internet e tente novamente.</translation>
    </message>
    <message id="copied">
        <source>copied</source>
        <translation>copiado</translation>
    </message>
    <message id="error_parsing_json">
        <source>The server's response could not be read. Please try again later.</source>
        <translation>Não foi possível ler a resposta do servidor. Tente novamente mais tarde.</translation>
    </message>
    <message id="error_serialization_json">
        <source>The request could not be prepared. Please try again.</source>
        <translation>Não foi possível preparar a solicitação. Tente novamente.</translation>
    </message>
    <message id="hide">
        <source>Hide Ulvex VPN</source>
        <translation>Ocultar Ulvex VPN</translation>
    </message>
    <message id="hint_activation_code">
        <source>Enter access code</source>
        <translation>Digite o código de acesso</translation>
    </message>
    <message id="ip_copied">
        <source>IP address copied</source>
        <translation>Endereço IP copiado</translation>
    </message>
    <message id="logs_copied">
        <source>Log copied</source>
        <translation>Registro copiado</translation>
    </message>
    <message id="network_is_unavailable">
        <source>No internet connection. Please check your network and try again.</source>
        <translation>Sem conexão com a internet. Verifique sua rede e tente novamente.</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <translation>Sair</translation>
    </message>
    <message id="remember_hint">
        <source>Fill in your access code automatically the next time you log in.</source>
        <translation>Preencher seu código de acesso automaticamente no próximo login.</translation>
    </message>
    <message id="request_timed_out">
        <source>The request timed out. Please try again.</source>
        <translation>A solicitação expirou. Tente novamente.</translation>
    </message>
    <message id="server_is_unavailable">
        <source>The server is unavailable. Please try again later.</source>
        <translation>O servidor está indisponível. Tente novamente mais tarde.</translation>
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
        <translation>Etapa %1 de 2: %2</translation>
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
        <translation>Suporte</translation>
    </message>
    <message id="support_url">
        <source>https://ulvex.com/support</source>
        <translation>https://ulvex.com/support</translation>
    </message>
    <message id="technical_error_on_client_side">
        <source>Something went wrong while processing the request. Please try again later.</source>
        <translation>Algo deu errado ao processar a solicitação. Tente novamente mais tarde.</translation>
    </message>
    <message id="text_100+">
        <source>100+</source>
        <translation>100+</translation>
    </message>
    <message id="text_autorun_failed">
        <source>Launch at login could not be changed: the autostart entry in %1 could not be written.</source>
        <translation>Não foi possível alterar a abertura ao fazer login: a entrada de inicialização automática em %1 não pôde ser gravada.</translation>
    </message>
    <message id="text_block_traffic_when_off">
        <source>Block traffic when the VPN is off</source>
        <translation>Bloquear o tráfego quando a VPN estiver desligada</translation>
    </message>
    <message id="text_code_control_characters">
        <source>The code contains characters that cannot be part of it. Please type it again.</source>
        <translation>O código contém caracteres que não podem fazer parte dele. Digite-o novamente.</translation>
    </message>
    <message id="text_connection_type">
        <source>Connection type</source>
        <translation>Tipo de conexão</translation>
    </message>
    <message id="text_coonnect">
        <source>Connect</source>
        <translation>Conectar</translation>
    </message>
    <message id="text_coonnection_log">
        <source>Connection log</source>
        <translation>Registro de conexão</translation>
    </message>
    <message id="text_enter_code">
        <source>Enter a valid access code to continue.</source>
        <translation>Digite um código de acesso válido para continuar.</translation>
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
        <translation>Todos os servidores</translation>
    </message>
    <message id="text_launch_description">
        <source>Choose from 100+ servers worldwide and enjoy premium speed and privacy.</source>
        <translation>Escolha entre 100+ servidores no mundo todo e aproveite velocidade e privacidade premium.</translation>
    </message>
    <message id="text_login_not_kept">
        <source>No keyring is available: you can log in and connect, but the login will not be remembered after you quit.</source>
        <translation>Nenhum chaveiro disponível: você pode entrar e conectar, mas o login não será lembrado depois que você sair.</translation>
    </message>
    <message id="text_login_try_description">
        <source>Don't have an access code yet? Buy one and start browsing safely in minutes.</source>
        <translation>Ainda não tem um código de acesso? Compre um e navegue com segurança em poucos minutos.</translation>
    </message>
    <message id="text_no_such_key_exists">
        <source>This access code does not exist. Please check it and try again.</source>
        <translation>Este código de acesso não existe. Verifique-o e tente novamente.</translation>
    </message>
    <message id="text_premium">
        <source>premium</source>
        <translation>premium</translation>
    </message>
    <message id="text_qr_code_too_long">
        <source>This code is too long to show as a QR code. Copy it instead.</source>
        <translation>Este código é longo demais para ser exibido como QR code. Copie-o em vez disso.</translation>
    </message>
    <message id="text_remaining">
        <source>Time left: %1 d %2 h</source>
        <translation>Tempo restante: %1 d %2 h</translation>
    </message>
    <message id="text_secured">
        <source>secured</source>
        <translation>protegida</translation>
    </message>
    <message id="text_securily">
        <source>securely</source>
        <translation>com segurança</translation>
    </message>
    <message id="text_select_location">
        <source>Select location</source>
        <translation>Selecione o local</translation>
    </message>
    <message id="text_select_server">
        <source>Select server</source>
        <translation>Selecionar servidor</translation>
    </message>
    <message id="text_settings">
        <source>Settings</source>
        <translation>Configurações</translation>
    </message>
    <message id="text_surf_the_web_securily">
        <source>Surf the web securely</source>
        <translation>Navegue na web com segurança</translation>
    </message>
    <message id="text_unsecured">
        <source>unsecured</source>
        <translation>desprotegida</translation>
    </message>
    <message id="text_your_code">
        <source>Your access code</source>
        <translation>Seu código de acesso</translation>
    </message>
    <message id="text_your_ip_address">
        <source>Your IP address</source>
        <translation>Seu endereço IP</translation>
    </message>
    <message id="text_your_location_label">
        <source>Your location</source>
        <translation>Sua localização</translation>
    </message>
    <message id="token_is_dead">
        <source>Your session has expired. Please log in again.</source>
        <translation>Sua sessão expirou. Faça login novamente.</translation>
    </message>
    <message id="turn_off">
        <source>Disconnect</source>
        <translation>Desconectar</translation>
    </message>
    <message id="unknown_error">
        <source>An unknown error occurred. Please try again.</source>
        <translation>Ocorreu um erro desconhecido. Tente novamente.</translation>
    </message>
</context>
</TS>
