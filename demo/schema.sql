-- Demo database of ketu's demo: a small daxbase-style company schema, loaded into
-- SQLite by demo/serve with the sqlite3 client. The pages name the tables with the
--  prefix (CLIENTES), which the site's  setting maps to the schema
-- that holds them (main.CLIENTES).
-- Amounts are euros; dates are ISO texts (YYYY-MM-DD).

CREATE TABLE CLIENTES (
  IDENTI  integer      NOT NULL PRIMARY KEY,
  CODIGO  varchar(8)   NOT NULL UNIQUE,
  NIF     varchar(12)  NOT NULL,
  NOMBRE  varchar(60)  NOT NULL,
  CIUDAD  varchar(40)  NOT NULL,
  TELEFONO varchar(15),
  SALDO   decimal(12,2) NOT NULL DEFAULT 0,
  ALTA    date         NOT NULL,
  FOTO    blob,                  -- the customer's photo, stored by daxdb_graba_grafico
  FOTOTIPO varchar(12)           -- its media type, one of those foto.php serves
);

CREATE TABLE PEDIDOS (
  IDENTI   integer      NOT NULL PRIMARY KEY,
  NUMERO   varchar(12)  NOT NULL UNIQUE,
  CLIENTE  integer      NOT NULL REFERENCES CLIENTES (IDENTI),
  FECHA    date         NOT NULL,
  IMPORTE  decimal(12,2) NOT NULL,
  ESTADO   varchar(12)  NOT NULL,
  OBSERVA  varchar(80)
);
CREATE INDEX PEDIDOS_CLIENTE ON PEDIDOS (CLIENTE);

INSERT INTO CLIENTES (IDENTI, CODIGO, NIF, NOMBRE, CIUDAD, TELEFONO, SALDO, ALTA) VALUES
  (1,  'C0001', 'B50123456', 'Ferretería López S.L.',           'Zaragoza',           '976 23 45 67', 1250.40, '2019-03-11'),
  (2,  'C0002', 'B26011223', 'Bodegas Hermanos Ruiz',           'Logroño',            '941 20 11 22',  380.00, '2020-06-02'),
  (3,  'C0003', 'B47088990', 'Distribuciones Martín e Hijos',   'Valladolid',         '983 35 80 14',    0.00, '2018-11-20'),
  (4,  'C0004', 'E37055101', 'Panadería La Espiga',             'Salamanca',          '923 21 43 09',   96.75, '2021-01-18'),
  (5,  'C0005', 'B48102030', 'Talleres Mecánicos Gómez',        'Bilbao',             '944 15 62 70', 2875.10, '2017-09-05'),
  (6,  'C0006', 'A46123789', 'Construcciones Ibáñez S.A.',      'Valencia',           '963 52 18 44', 14320.00, '2016-04-27'),
  (7,  'C0007', 'B17234567', 'Cafetería L''Estació',            'Girona',             '972 20 30 40',  -45.00, '2022-02-14'),
  (8,  'C0008', 'B41987654', 'Farmacia Ortega',                 'Sevilla',            '954 22 71 03',  512.30, '2019-07-30'),
  (9,  'C0009', 'B17998877', 'Muebles Castañer',                'Girona',             '972 41 55 60', 3410.00, '2018-05-09'),
  (10, 'C0010', 'F23111222', 'Aceites del Sur S.Coop.',         'Jaén',               '953 26 04 18',    0.00, '2020-10-12'),
  (11, 'C0011', 'B31456789', 'Gestoría Navarro y Asociados',    'Pamplona',           '948 22 87 31',  150.00, '2021-09-01'),
  (12, 'C0012', 'B36765432', 'Peña & Hijos Conservas',          'Vigo',               '986 43 21 09', 7820.55, '2015-12-03'),
  (13, 'C0013', 'B46654321', 'Hornos Cerámicos Valero',         'Valencia',           '961 54 32 10',  980.00, '2023-03-22'),
  (14, 'C0014', 'B41223344', 'Ultramarinos Delgado',            'Sevilla',            '955 67 89 01',   12.60, '2023-08-16');

INSERT INTO PEDIDOS (IDENTI, NUMERO, CLIENTE, FECHA, IMPORTE, ESTADO, OBSERVA) VALUES
  (1,  'PV-24/0101', 1,  '2024-01-09',  845.20, 'Facturado', 'Tornillería y herrajes'),
  (2,  'PV-24/0117', 1,  '2024-02-21',  405.20, 'Servido',   NULL),
  (3,  'PV-24/0142', 1,  '2024-04-03', 1250.40, 'Pendiente', 'Entrega en almacén de Cogullada'),
  (4,  'PV-24/0105', 2,  '2024-01-15',  380.00, 'Pendiente', 'Cajas de cartón 6 botellas'),
  (5,  'PV-24/0110', 3,  '2024-01-29', 2210.00, 'Facturado', NULL),
  (6,  'PV-24/0131', 3,  '2024-03-12',  990.50, 'Facturado', NULL),
  (7,  'PV-24/0112', 4,  '2024-02-02',   96.75, 'Pendiente', 'Harina de fuerza, 5 sacos'),
  (8,  'PV-24/0120', 5,  '2024-02-26', 1875.10, 'Servido',   'Elevador hidráulico, revisión'),
  (9,  'PV-24/0138', 5,  '2024-03-28', 1000.00, 'Pendiente', NULL),
  (10, 'PV-24/0099', 6,  '2024-01-04', 9800.00, 'Facturado', 'Obra Benimaclet, fase 1'),
  (11, 'PV-24/0125', 6,  '2024-03-05', 4520.00, 'Pendiente', 'Obra Benimaclet, fase 2'),
  (12, 'PV-24/0133', 7,  '2024-03-15',  145.00, 'Anulado',   'Duplicado del PV-24/0134'),
  (13, 'PV-24/0134', 7,  '2024-03-15',  145.00, 'Facturado', NULL),
  (14, 'PV-24/0108', 8,  '2024-01-22',  512.30, 'Servido',   NULL),
  (15, 'PV-24/0115', 9,  '2024-02-12', 3410.00, 'Pendiente', 'Mesas de roble, 12 unidades'),
  (16, 'PV-24/0127', 10, '2024-03-08', 1640.00, 'Facturado', 'Garrafas de 5 litros'),
  (17, 'PV-24/0119', 11, '2024-02-23',  150.00, 'Pendiente', 'Cuota trimestral'),
  (18, 'PV-24/0103', 12, '2024-01-11', 5320.55, 'Servido',   'Latas de 120 g, palé completo'),
  (19, 'PV-24/0129', 12, '2024-03-11', 2500.00, 'Pendiente', NULL),
  (20, 'PV-24/0140', 13, '2024-03-30',  980.00, 'Pendiente', 'Horno de convección'),
  (21, 'PV-24/0144', 14, '2024-04-05',   12.60, 'Pendiente', NULL),
  (22, 'PV-24/0136', 8,  '2024-03-20',  230.80, 'Facturado', NULL);

-- The users of the back office (daxdb_valida_usuario reads usuario, idioma, menuinicio,
-- ipacceso, tipousuario) and the page texts by key in each language (daxdb_tradu
-- reads column n + 1 for language n: ES 1, IN 2, FR 3, PT 4, CA 5, AL 6, IT 7, RU 8).
CREATE TABLE xw_usuarios (
  usuario     varchar(30) NOT NULL PRIMARY KEY,
  password    varchar(30) NOT NULL,
  idioma      varchar(5)  NOT NULL,
  menuinicio  varchar(30),
  ipacceso    varchar(30),
  tipousuario varchar(5)
);
INSERT INTO xw_usuarios (usuario, password, idioma, menuinicio, ipacceso, tipousuario) VALUES
  ('admin',  'merko',        'ES', 'index.php', '', 'A'),
  ('laura',  'l''estació',   'IN', 'index.php', '', 'U'),
  ('pierre', 'bonjour',      'FR', 'pedidos.php', '', 'U');

CREATE TABLE xw_ddescri (
  clave varchar(30) NOT NULL PRIMARY KEY,
  grupo varchar(10),
  t_es varchar(80), t_in varchar(80), t_fr varchar(80), t_pt varchar(80),
  t_ca varchar(80), t_al varchar(80), t_it varchar(80), t_ru varchar(80)
);
INSERT INTO xw_ddescri (clave, grupo, t_es, t_in, t_fr, t_pt, t_ca, t_al, t_it, t_ru) VALUES
  ('menu.clientes', 'menu', 'Clientes', 'Customers', 'Clients', 'Clientes', 'Clients', 'Kunden', 'Clienti', ''),
  ('menu.pedidos',  'menu', 'Pedidos', 'Orders', 'Commandes', 'Encomendas', 'Comandes', 'Bestellungen', 'Ordini', ''),
  ('menu.listados', 'menu', 'Listados', 'Listings', 'Listes', 'Listagens', 'Llistats', 'Listen', 'Tabulati', ''),
  ('menu.errores',  'menu', 'Errores SQL', 'SQL errors', 'Erreurs SQL', 'Erros SQL', 'Errors SQL', 'SQL-Fehler', 'Errori SQL', ''),
  ('menu.entrar',   'menu', 'Entrar', 'Sign in', 'Connexion', 'Entrar', 'Entra', 'Anmelden', 'Accedi', ''),
  ('menu.salir',    'menu', 'Salir', 'Sign out', 'Déconnexion', 'Sair', 'Surt', 'Abmelden', 'Esci', ''),
  ('titulo.clientes', 'titulo', 'Clientes', 'Customers', 'Clients', 'Clientes', 'Clients', 'Kunden', 'Clienti', ''),
  ('titulo.pedidos',  'titulo', 'Pedidos', 'Orders', 'Commandes', 'Encomendas', 'Comandes', 'Bestellungen', 'Ordini', ''),
  ('login.titulo',  'login', 'Entrar en Merko', 'Sign in to Merko', 'Connexion à Merko', 'Entrar no Merko', 'Entra a Merko', 'Bei Merko anmelden', 'Accedi a Merko', ''),
  ('login.usuario', 'login', 'Usuario', 'User', 'Utilisateur', 'Utilizador', 'Usuari', 'Benutzer', 'Utente', ''),
  ('login.clave',   'login', 'Contraseña', 'Password', 'Mot de passe', 'Palavra-passe', 'Contrasenya', 'Passwort', 'Password', ''),
  ('login.error',   'login', 'Usuario o contraseña incorrectos.', 'Wrong user name or password.', 'Utilisateur ou mot de passe incorrect.', 'Utilizador ou palavra-passe incorretos.', 'Usuari o contrasenya incorrectes.', 'Falscher Benutzer oder falsches Passwort.', 'Utente o password errati.', ''),
  ('login.hola',    'login', 'Hola', 'Hello', 'Bonjour', 'Olá', 'Hola', 'Hallo', 'Ciao', ''),
  ('idioma',        'menu', 'Idioma', 'Language', 'Langue', 'Idioma', 'Idioma', 'Sprache', 'Lingua', '');
